#pragma once
// The settings that the files exchanged with practice software and perimeter software read:
// names in capitals, the additional result lines, the index forms, the patient-id options of the
// master-data hand-over, the perimeter software and the code page of exchange files.
//
// The program registers its options record once it is loaded (the record stays the program's;
// later changes are seen at once). Without a registered record every flag is off and no
// perimeter software is configured. GUI thread only.
#include "core/OptionsRecord.h"

void AustauschOptionenSetzen(const OptionsRecord* optionen);
const OptionsRecord& AustauschOptionen();

// The code page of GDT and message files: 850 when "Change 'Umlaut'" is set or the program's
// command line holds "/CHANGEPAGE" (any case), else 1252.
int AustauschCodepage();

// The instrument type of the perimeter software that takes the master data ("GDT Export");
// OptionsRecord::kNoDevice for none.
int PerimeterSoftwareGeraet();
