#pragma once
// The exam type code of a raw exam and the three type bytes of a PHF exam record it is made
// from. The conversions between a whole record and a raw exam are members of PhfRecord_klasse
// (formats/PhfRecord.h); their code lives beside these two functions.
#include <cstdint>

#include "formats/PhfRecord.h"

// Exam type code T of the raw exam from the record's instrument code D, exam type E, exam kind
// and sub-code. For instruments other than 0, 13 and 33 the sub-code is the code itself.
int GeraeteTypErmitteln(int geraet, int typ, int art, int16_t subcode);
// The inverse: exam type, kind and sub-code for an exam type code. For instruments outside
// family 0 only the sub-code is set (to the code); the other two are left as they are.
void GeraeteTypZerlegen(int geraet, int code, int* typ, int* art, int16_t* subcode);
