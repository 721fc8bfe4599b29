#pragma once
// The steps of one output-object type of a one-exam picture: the single display computes every
// picture so, the right/left display its one-eye pictures. The caller resets the picture data,
// sets the surface's start settings (FlaecheStartEinstellen) and fills the record's header; BildSchritte then
// runs the calculations of the type on the record and sets the drawing kind, the kind of values and the
// settings of the type; BildDatenUebernehmen then copies the record into the picture data.
//
// Octopus rule: a grey scale (13, 14) of an Octopus-family exam continues as type 15 (grey
// scale with deviation classes, numbers suppressed); `typ` then holds 15.
//
// The right/left variant differs in: type 4 is drawn without colour, type 9 is not computed (a
// type the display does not compute is reported, -3 there, -7 in the single display), INDICES
// ranks the points before the indices, CUMULATIVE keeps the kind of values 0, HEADER_PAGE
// carries text 152 instead of the exam's eye, and on paper the exam header is the short one.
//
// The series variant: every kind-2 point fill keeps the codes (flag 0), the pattern-only type 6
// replaces the values by 101, the exam header is the short one, HEADER_PAGE carries the eye only
// when asked for (else text 150), and types 8 to 10, 20 and 27 are not computed. GUI thread only.
class GFBerechnung_klasse;
class OptionsRecord;
class GFDaten_klasse;
class Optionen_klasse;
class VirtuelleFlaeche_klasse;

struct BildSchrittArt {
    bool rechtsLinks = false;
    // The window's own options: the address block reads its extra lines.
    Optionen_klasse* optionen = nullptr;
    bool serie = false;
    // Series: HEADER_PAGE names the exam's eye.
    bool kopfMitAuge = false;
};

// The surface settings every picture starts from: drawing kind 0, the object type, colour,
// screen variant, small deviations as symbols, green steps apart, the reliability shown by the
// display option, the defect sign from the program options (none without them).
void FlaecheStartEinstellen(VirtuelleFlaeche_klasse& f, int typ, const OptionsRecord* optionen,
                            int anzeigeoption);

void BildSchritte(VirtuelleFlaeche_klasse& f, GFDaten_klasse& exam, GFBerechnung_klasse& rec, int& typ,
                  const BildSchrittArt& variante);
// After the steps of type `typ`: copies the record into the picture data (header and values) and
// sets the deviation steps; a grey scale with classes (15) draws as kind 3 (its steps set again,
// but in the series). Then the captions over the types that show them: text 33014 when the exam
// carries a remark and, but in the series, text 48 from 208 points on (the right/left variant
// also over type 6).
void BildDatenUebernehmen(VirtuelleFlaeche_klasse& f, GFDaten_klasse& exam, GFBerechnung_klasse& rec, int typ,
                          const BildSchrittArt& variante);
// The address block (ADRESSE): the four extra lines of the options, else the first five lines of
// "YOURNAME.DAT" in the program folder, each cut at 99 characters.
void AdressblockFuellen(GFBerechnung_klasse& rec, Optionen_klasse& optionen);
// The instrument codes of the Octopus family.
bool OctopusFamilie(int code);
// The program's options record, when the program has loaded one; null else.
const OptionsRecord* Programmoptionen();
