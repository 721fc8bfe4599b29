/*
 * Walks the elements of a DICOM buffer one header at a time and hands out their values. The
 * position, the decoded header and a copy of the found element are shared state; every move
 * decodes a new header and empties the copy, so a value is readable only between a successful
 * search and the next move. Callers set the length, then call DateiLesen and KopfPruefen, then
 * search from the current position to the end of the current level's window. SequenzBetreten and
 * ItemBetreten set such windows, and EbeneZurueck returns to the outer one. Failure flags stay set
 * until Zuruecksetzen.
 */
#include "formats/DicomReader.h"

#include <algorithm>
#include <cstring>

#include "core/MessageService.h"
#include "core/System.h"
#include "platform/ByteOrder.h"

namespace {
// The order must match the enum Vr, whose values index this table: UI is 25 and entry 25 is "UI".
// A new name needs the same place in both lists and a new bound in VrName.
const char* const kVrNamen[31] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
                                  "LT", "OB", "OD", "OF", "OL", "OW", "PN", "SH", "SL", "SQ", "SS",
                                  "ST", "TM", "UC", "UI", "UL", "UN", "UR", "US", "UT"};

// As a length this means that the end is not stated and has to be found by walking to a
// delimitation marker.
constexpr uint32_t kUndefiniert = 0xFFFFFFFFu;
// Elements of this group are markers without a VR: their four length bytes follow the tag
// directly, so the header is 8 bytes long. The group therefore has to be tested before the VR
// bytes are interpreted.
constexpr uint16_t kItemGruppe = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemEnde = 0xE00D;
constexpr uint16_t kSequenzEnde = 0xE0DD;

// A text of `breite` characters from the bytes: up to the first zero byte, padded with blanks.
String_class FesterText(const uint8_t* daten, int vorhanden, int breite)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(std::max(breite, 0)));
    // `vorhanden` limits reading while `breite` fixes the result's length. With 1016 bytes present
    // and a width of 2000, at most 1016 characters are copied and the rest are blanks.
    for (int i = 0; i < breite && i < vorhanden && daten[i] != 0; ++i)
        text.push_back(static_cast<char>(daten[i]));
    text.resize(static_cast<std::size_t>(std::max(breite, 0)), ' ');
    return String_class(text);
}

String_class Hex4(uint16_t wert)
{
    String_class text;
    return text.FormatHex4(wert);
}
}  // namespace

DicomRohdaten_klasse::DicomRohdaten_klasse()
{
    const String_class austausch = System_klasse::ExchangeVerzeichnis();
    punkteLogSchalter_ = System_klasse::DateiVorhanden((austausch + "MakeImportLogPlus.dat").c_str()) ? 1 : 0;
    // The condition groups as (points switch or marker file) ? 1 : 0, so the points log also turns
    // on the import log. Both switches are set only here; a marker file created later has no
    // effect on an existing object.
    logSchalter_ =
        punkteLogSchalter_ || System_klasse::DateiVorhanden((austausch + "MakeImportLog.dat").c_str()) ? 1
                                                                                                       : 0;
}

DicomRohdaten_klasse::~DicomRohdaten_klasse() = default;

const char* DicomRohdaten_klasse::VrName(int index)
{
    return index >= 0 && index < 31 ? kVrNamen[index] : "";
}

// Buffer, length, log switches and device type survive the reset. The default header is the
// no-element mark, so a search finds nothing until a move has decoded a header.
void DicomRohdaten_klasse::Zuruecksetzen()
{
    sopFlag_ = integritaetsFlag_ = pflichtFlag_ = 0;
    fehlerText_.clear();
    fehlerOrt_.clear();
    beschreibung_.clear();
    sopKlasse_.clear();
    suchGruppe_ = suchElement_ = 0;
    ebene_ = 1;
    anfang_.fill(0);
    ende_.fill(0);
    position_ = 0;
    kopf_ = Kopf();
    ansichtLaenge_ = 0;
}

// DateiLaenge has to be set before this call. Only the pointer is kept, so the buffer must stay
// valid for as long as elements are read.
int DicomRohdaten_klasse::DateiLesen(const uint8_t* puffer)
{
    puffer_ = puffer;
    if (dateiLaenge_ > kMaxDateiLaenge) {
        MessageService_class::ShowWarningStanding(
            MessageService_class::Build::Small, 0,
            "Error: File too large for internal buffer >> reading not possible");
        return -1;
    }
    // With length 0 each move yields the no-element mark, so a null buffer is never dereferenced
    // and KopfPruefen reports the missing header string.
    if (dateiLaenge_ < 0 || !puffer_)
        dateiLaenge_ = 0;
    return 0;
}

// --- Headers, sizes and ends -------------------------------------------------------------------

void DicomRohdaten_klasse::KopfLesen(int64_t position)
{
    position_ = position;
    // The mark FFFF,FFFF is set first and stays when no header fits at the position. The walking
    // loops test for it because ElementGroesse is 0 there and they would otherwise stand still.
    kopf_ = Kopf();
    ansichtLaenge_ = 0;
    if (!puffer_ || position < 0 || dateiLaenge_ < position + 7)
        return;  // the no-element mark
    // A short element at the end of the file can have fewer than 12 bytes left. The missing ones
    // stay zero, and since the form is not known yet, both possible length fields are decoded.
    uint8_t roh[12] = {};
    const int64_t anzahl = std::min<int64_t>(12, dateiLaenge_ - position);
    std::memcpy(roh, puffer_ + position, static_cast<std::size_t>(anzahl));
    kopf_.gruppe = platform::LiesU16(roh);
    kopf_.element = platform::LiesU16(roh + 2);
    kopf_.vr[0] = static_cast<char>(roh[4]);
    kopf_.vr[1] = static_cast<char>(roh[5]);
    kopf_.laenge2 = platform::LiesU16(roh + 6);
    kopf_.laenge4 = platform::LiesU32(roh + 8);
}

// These VRs have two reserved bytes after the VR and a four-byte length at offset 8, so the value
// starts at 12. For the others the two-byte length is at offset 6 and the value starts at 8.
bool DicomRohdaten_klasse::LangForm(const char vr[2])
{
    static const char* const kLang[] = {"OB", "OD", "OF", "OL", "OW", "SQ", "UC", "UN", "UR", "UT"};
    for (const char* name : kLang)
        if (vr[0] == name[0] && vr[1] == name[1])
            return true;
    return false;
}

bool DicomRohdaten_klasse::VrPasst(int vr) const
{
    const char* name = VrName(vr);
    if (!*name)
        return false;
    // The two characters as a text up to a zero byte, padded with blanks.
    char zeichen[2] = {kopf_.vr[0], kopf_.vr[1]};
    // None of the table's names contains a blank, so a VR with a zero byte matches none of them.
    if (zeichen[0] == 0)
        zeichen[0] = zeichen[1] = ' ';
    else if (zeichen[1] == 0)
        zeichen[1] = ' ';
    return zeichen[0] == name[0] && zeichen[1] == name[1];
}

// Gives the step to the next header without looking into the value. A short element of length 4
// gives 12, a long one of length 100 gives 112. With undefined length the step is just the 12
// header bytes, which leads into the content; ElementEnde is needed to pass over such an element.
int64_t DicomRohdaten_klasse::ElementGroesse() const
{
    if (kopf_.gruppe == 0xFFFF && kopf_.element == 0xFFFF)
        return 0;
    if (kopf_.gruppe == kItemGruppe)
        return 8;
    if (!LangForm())
        return 8 + static_cast<int64_t>(kopf_.laenge2);
    if (kopf_.laenge4 == kUndefiniert)
        return 12;
    return 12 + static_cast<int64_t>(kopf_.laenge4);
}

// Finds the position behind a long-form element and restores the current position, though the view
// is emptied. A defined length is simply added: at 1000 with length 100 the end is 1112. Where no
// end can be determined, the file's end is returned and the integrity flag set, so that callers
// always move forward.
int64_t DicomRohdaten_klasse::ElementEnde(int tiefe)
{
    const int64_t start = position_;
    // The walk below overwrites the current header, but the log line for an end past the file
    // needs the tag and length of the element it started from.
    const Kopf kopf = kopf_;
    int64_t ende = dateiLaenge_;
    if (!LangForm() || kopf_.gruppe == kItemGruppe) {
        integritaetsFlag_ = 1;
    } else if (kopf_.laenge4 != kUndefiniert) {
        ende = start + 12 + static_cast<int64_t>(kopf_.laenge4);
    } else if (tiefe >= kMaxTiefe) {
        integritaetsFlag_ = 1;
    } else {
        // Undefined length: the sequence ends after its delimitation.
        bool gefunden = false;
        Gehe(start + 12);
        while (position_ < dateiLaenge_) {
            if (kopf_.gruppe == 0xFFFF && kopf_.element == 0xFFFF)
                break;
            if (kopf_.gruppe == kItemGruppe && kopf_.element == kSequenzEnde) {
                ende = position_ + 8;
                gefunden = true;
                break;
            }
            // Items and nested long-form elements are passed as wholes, so the delimitation of an
            // inner sequence is not taken for the end of this one. Both kinds of nesting raise the
            // depth, so a sequence within an item within a sequence is at depth 2.
            if (kopf_.gruppe == kItemGruppe && kopf_.element == kItem)
                ItemUeberspringen(tiefe + 1);
            else if (kopf_.gruppe != kItemGruppe && LangForm())
                Gehe(ElementEnde(tiefe + 1));
            else
                Gehe(position_ + ElementGroesse());
        }
        if (!gefunden) {
            integritaetsFlag_ = 1;
            ende = dateiLaenge_;
        }
    }
    if (ende > dateiLaenge_) {
        LogZeile(String_class("***\n") + "This element is responsible for a pointer out of range.\n\n" + "(" +
                 Hex4(kopf.gruppe) + "," + Hex4(kopf.element) +
                 ")    type: " + FesterText(reinterpret_cast<const uint8_t*>(kopf.vr), 2, 2) +
                 "    length: " + String_class(std::to_string(kopf.laenge4)));
    }
    Gehe(start);
    return ende;
}

// The bytes 10 27 00 00 give 0x2710, which is 10000. The casts through uint8_t matter where char
// is signed: a byte of 0x80 or more would otherwise be sign-extended and set all the higher bits.
uint32_t DicomRohdaten_klasse::ItemLaenge() const
{
    // The four bytes after an item marker's tag, which the header holds as VR and short length.
    return static_cast<uint32_t>(static_cast<uint8_t>(kopf_.vr[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(kopf_.vr[1])) << 8) |
           (static_cast<uint32_t>(kopf_.laenge2) << 16);
}

// The counterpart of ElementEnde for items, calling it for nested elements and called back through
// ItemUeberspringen. An item at 500 with length 40 ends at 548, as its header has 8 bytes; with
// undefined length the end lies behind the item delimitation's 8 bytes. The position is restored
// here too.
int64_t DicomRohdaten_klasse::ItemEnde(int tiefe)
{
    const int64_t start = position_;
    int64_t ende = dateiLaenge_;
    if (kopf_.gruppe != kItemGruppe || kopf_.element != kItem) {
        integritaetsFlag_ = 1;
    } else if (ItemLaenge() != kUndefiniert) {
        ende = start + 8 + static_cast<int64_t>(ItemLaenge());
    } else if (tiefe >= kMaxTiefe) {
        integritaetsFlag_ = 1;
    } else {
        bool gefunden = false;
        Gehe(start + 8);
        while (position_ < dateiLaenge_) {
            if (kopf_.gruppe == 0xFFFF && kopf_.element == 0xFFFF)
                break;
            if (kopf_.gruppe == kItemGruppe && kopf_.element == kItemEnde) {
                ende = position_ + 8;
                gefunden = true;
                break;
            }
            // The group is tested first because a marker's length bytes sit where the VR would be:
            // a length of 0x424F would read as "OB".
            if (kopf_.gruppe != kItemGruppe && LangForm())
                Gehe(ElementEnde(tiefe + 1));
            else
                Gehe(position_ + ElementGroesse());
        }
        if (!gefunden) {
            integritaetsFlag_ = 1;
            ende = dateiLaenge_;
        }
    }
    Gehe(start);
    return ende;
}

// Stays put at a sequence delimitation or without an element, and goes to the file's end with the
// integrity flag set at anything else that is not an item.
void DicomRohdaten_klasse::ItemUeberspringen(int tiefe)
{
    if (kopf_.gruppe == 0xFFFF && kopf_.element == 0xFFFF)
        return;
    if (kopf_.gruppe == kItemGruppe && kopf_.element == kSequenzEnde)
        return;
    if (kopf_.gruppe == kItemGruppe && kopf_.element == kItem) {
        Gehe(ItemEnde(tiefe));
        return;
    }
    integritaetsFlag_ = 1;
    Gehe(dateiLaenge_);
}

int64_t DicomRohdaten_klasse::FensterEnde() const
{
    // Levels 2 to 4 use slots 0 to 2. Level 1 has no slot: its window runs to the end of the file.
    if (ebene_ >= 2 && ebene_ <= 4)
        return std::min(ende_[static_cast<std::size_t>(ebene_ - 2)], dateiLaenge_);
    return dateiLaenge_;
}

int64_t DicomRohdaten_klasse::EbenenAnfang(int ebene) const
{
    // Level 1 starts at 132, behind the 128-byte preamble and the four characters "DICM".
    return ebene >= 2 && ebene <= 4 ? anfang_[static_cast<std::size_t>(ebene - 2)] : 132;
}

// --- Head ----------------------------------------------------------------------------------------

int DicomRohdaten_klasse::KopfPruefen()
{
    Gehe(128);
    uint8_t vier[4] = {};
    // The mark means that no header could be read at 128; the four bytes then stay zero and the
    // comparison fails without touching the buffer.
    if (kopf_.gruppe != 0xFFFF || kopf_.element != 0xFFFF)
        std::memcpy(vier, puffer_ + 128, 4);
    if (FesterText(vier, 4, 4) != "DICM") {
        integritaetsFlag_ = 1;
        fehlerText_ = "Header string DICM missing";
    } else {
        beschreibung_ = "UID of SOP class";
        if (ElementSuchenAbAnfang(0x0008, 0x0016, UI, kPflicht)) {
            sopKlasse_ = TextGetrimmtLesen();
            if (sopKlasse_ != kOpvSopKlasse)
                sopFlag_ = 1;
        }
    }
    // The flags accumulate, so one left from an earlier file also gives -1 unless Zuruecksetzen
    // ran in between.
    return pflichtFlag_ || integritaetsFlag_ || sopFlag_ ? -1 : 0;
}

// --- Search --------------------------------------------------------------------------------------

int DicomRohdaten_klasse::ElementSuchen(uint16_t gruppe, uint16_t element, int vr, int modus)
{
    suchGruppe_ = gruppe;
    suchElement_ = element;
    for (;;) {
        const bool keinElement = kopf_.gruppe == 0xFFFF && kopf_.element == 0xFFFF;
        // An element at or past the end of the window lies outside it.
        const bool amEnde = position_ >= FensterEnde() || position_ >= dateiLaenge_ || keinElement;
        if (!amEnde && kopf_.gruppe == gruppe && kopf_.element == element) {
            // The first element with the tag decides. A wrong VR ends the search with 0 and does
            // not try later elements with the same tag.
            if (!VrPasst(vr)) {
                if (modus != kOptional) {
                    pflichtFlag_ = 1;
                    FehlerEintragen("Wrong VR code (Value Representation)");
                }
                return 0;
            }
            // An empty mandatory element sets the flag but still counts as found, so a result of 1
            // alone does not mean that there was no error. Long-form elements are not tested for
            // this.
            if (modus == kPflicht && !LangForm() && kopf_.laenge2 == 0) {
                pflichtFlag_ = 1;
                FehlerEintragen("Mandatory element is empty");
            }
            const int64_t groesse = std::max<int64_t>(ElementGroesse(), 8);
            // The view holds header and value, limited by its size and by the end of the file. A
            // short value of 2000 bytes would need 2008, so the view keeps 1024, of which 1016 are
            // value.
            ansichtLaenge_ =
                static_cast<int>(std::min<int64_t>({groesse, kAnsichtGroesse, dateiLaenge_ - position_}));
            ansicht_.fill(0);
            std::memcpy(ansicht_.data(), puffer_ + position_, static_cast<std::size_t>(ansichtLaenge_));
            return 1;
        }
        if (amEnde) {
            if (modus == kPflicht) {
                pflichtFlag_ = 1;
                FehlerEintragen(integritaetsFlag_ ? "Element unreadable" : "Element not found");
            }
            return 0;
        }
        // Passing a long-form element as a whole keeps tags inside its sequence from being found
        // at this level. Items are entered instead, since a marker's step is 8 bytes; that is how
        // a search starting at an item header reaches the item's elements.
        if (kopf_.gruppe != kItemGruppe && LangForm())
            Gehe(ElementEnde());
        else
            Gehe(position_ + ElementGroesse());
    }
}

int DicomRohdaten_klasse::ElementSuchenAbAnfang(uint16_t gruppe, uint16_t element, int vr, int modus)
{
    ebene_ = 1;
    Gehe(132);
    return ElementSuchen(gruppe, element, vr, modus);
}

int DicomRohdaten_klasse::ElementSuchenAb(int64_t position, uint16_t gruppe, uint16_t element, int vr,
                                          int modus)
{
    Gehe(position);
    return ElementSuchen(gruppe, element, vr, modus);
}

int DicomRohdaten_klasse::JaNeinSuchenAbAnfang(uint16_t gruppe, uint16_t element, int modus)
{
    // A result of 0 stands for "not found" as well as for any value other than YES; only the flags
    // can tell a mandatory element's failure apart.
    return ElementSuchenAbAnfang(gruppe, element, CS, modus) ? JaNeinLesen() : 0;
}

int DicomRohdaten_klasse::JaNeinSuchenAb(int64_t position, uint16_t gruppe, uint16_t element, int modus)
{
    return ElementSuchenAb(position, gruppe, element, CS, modus) ? JaNeinLesen() : 0;
}

// --- Navigation ----------------------------------------------------------------------------------

int DicomRohdaten_klasse::SequenzBetreten(int ebene)
{
    if (ebene < 2 || ebene > 4)
        return 0;
    if (kopf_.gruppe == kItemGruppe || !LangForm()) {
        integritaetsFlag_ = 1;
        return 0;
    }
    // A length of 0 leaves start and end equal, so the call succeeds but a search in this window
    // ends at once.
    int64_t anfang = position_;
    int64_t ende = position_;
    if (kopf_.laenge4 != 0) {
        ende = ElementEnde();
        anfang = position_ + 12;
    }
    if (ende > dateiLaenge_) {
        integritaetsFlag_ = 1;
        return 0;
    }
    ebene_ = ebene;
    anfang_[static_cast<std::size_t>(ebene - 2)] = anfang;
    ende_[static_cast<std::size_t>(ebene - 2)] = ende;
    Gehe(anfang);
    return 1;
}

int DicomRohdaten_klasse::ItemBetreten(int ebene)
{
    if (!IstItem() || ebene < 2 || ebene > 4)
        return 0;
    const int64_t anfang = position_;
    const int64_t ende = ItemEnde();
    // The VR bytes of an item are part of its length, so dashes replace them for the log line.
    // ItemEnde must have run before, because it reads the length from there; the later move
    // decodes the true header again.
    kopf_.vr[0] = kopf_.vr[1] = '-';
    beschreibung_.clear();
    WertProtokollieren("ITEM ----");
    ebene_ = ebene;
    if (ende > dateiLaenge_) {
        integritaetsFlag_ = 1;
        Gehe(anfang);
        return 0;
    }
    // The window starts at the item's own header, not at its content, so EbenenAnfang can be
    // passed to ElementSuchenAb or NaechstesItem alike.
    anfang_[static_cast<std::size_t>(ebene - 2)] = anfang;
    ende_[static_cast<std::size_t>(ebene - 2)] = ende;
    Gehe(anfang);
    return 1;
}

int DicomRohdaten_klasse::EbeneZurueck(int ebene)
{
    if (ebene <= 1)
        return 0;
    // Only the level changes. The outer window's bounds are still stored, but the position stays
    // inside the inner one until the caller moves it.
    ebene_ = ebene - 1;
    return 1;
}

// At a sequence delimitation or the no-element mark the position comes back unchanged, so a loop
// over items has to end through IstItem and not through a change of position.
void DicomRohdaten_klasse::NaechstesItem(int64_t& position)
{
    Gehe(position);
    ItemUeberspringen();
    position = position_;
}

void DicomRohdaten_klasse::NaechstesElement()
{
    Gehe(position_ + ElementGroesse());
}

int DicomRohdaten_klasse::IstItem() const
{
    return kopf_.gruppe == kItemGruppe && kopf_.element == kItem ? 1 : 0;
}

// --- Values --------------------------------------------------------------------------------------

int DicomRohdaten_klasse::WertVorhanden() const
{
    // Subtracts the 8 header bytes of the short form. An empty view gives 0 and not -8.
    return std::max(ansichtLaenge_ - 8, 0);
}

bool DicomRohdaten_klasse::KurzwertLesbar() const
{
    return ansichtLaenge_ >= 8 && kopf_.gruppe != kItemGruppe &&
           !(kopf_.gruppe == 0xFFFF && kopf_.element == 0xFFFF) && !LangForm();
}

int16_t DicomRohdaten_klasse::WortLesen()
{
    // The length must be exactly 2: an element with several values reads as 0, just like an
    // unreadable one, and writes no log line.
    if (!KurzwertLesbar() || kopf_.laenge2 != 2 || WertVorhanden() < 2)
        return 0;
    const int16_t wert = static_cast<int16_t>(platform::LiesU16(Wert()));
    String_class text;
    WertProtokollieren(text.FormatFloat(wert, 0, 0, 0, 1, 0));
    return wert;
}

float DicomRohdaten_klasse::FloatLesen()
{
    if (!KurzwertLesbar() || kopf_.laenge2 != 4 || WertVorhanden() < 4)
        return 0.0f;
    const float wert = platform::LiesF32(Wert());
    String_class text;
    WertProtokollieren(text.FormatFloat(wert, 10, 3, 0, 0, 0));
    return wert;
}

double DicomRohdaten_klasse::DoubleLesen()
{
    if (!KurzwertLesbar() || kopf_.laenge2 != 8 || WertVorhanden() < 8)
        return 0.0;
    double wert = 0.0;
    // The first four bytes form the low half. Copying the bits keeps the value exact; only the log
    // line is reduced to float.
    const uint64_t bits = static_cast<uint64_t>(platform::LiesU32(Wert())) |
                          (static_cast<uint64_t>(platform::LiesU32(Wert() + 4)) << 32);
    std::memcpy(&wert, &bits, sizeof wert);
    String_class text;
    WertProtokollieren(text.FormatFloat(static_cast<float>(wert), 10, 3, 0, 0, 0));
    return wert;
}

String_class DicomRohdaten_klasse::TextLesen()
{
    if (!KurzwertLesbar())
        return String_class();
    // The width is the stated length, so trailing blanks are kept here; TextGetrimmtLesen is the
    // variant for comparisons.
    String_class text = FesterText(Wert(), WertVorhanden(), kopf_.laenge2);
    int ersetzt = 0;
    text.DecodeUtf8Latin1(ersetzt);
    WertProtokollieren(text);
    return text;
}

String_class DicomRohdaten_klasse::TextGetrimmtLesen()
{
    if (!KurzwertLesbar())
        return String_class();
    String_class text = FesterText(Wert(), WertVorhanden(), kopf_.laenge2);
    int ersetzt = 0;
    text.DecodeUtf8Latin1(ersetzt);
    text.Trim();
    WertProtokollieren(text);
    return text;
}

int DicomRohdaten_klasse::JaNeinLesen()
{
    if (!KurzwertLesbar())
        return 0;
    String_class text = FesterText(Wert(), WertVorhanden(), kopf_.laenge2);
    int ersetzt = 0;
    text.DecodeUtf8Latin1(ersetzt);
    text.Trim();
    // The log gets the text before everything except letters and digits is removed, so it shows
    // what the file holds rather than what is compared.
    WertProtokollieren(text);
    text.KeepLettersDigits();
    return text == "YES" ? 1 : 0;
}

// Sequences have no text value; the call only writes the element's tag and description to the log.
String_class DicomRohdaten_klasse::SequenzLesen()
{
    if (kopf_.gruppe == 0xFFFF && kopf_.element == 0xFFFF)
        return String_class();
    WertProtokollieren(String_class());
    return String_class();
}

// --- Errors and logs -----------------------------------------------------------------------------

String_class DicomRohdaten_klasse::Tag(const char* trenner) const
{
    return "(" + Hex4(kopf_.gruppe) + trenner + Hex4(kopf_.element) + ")";
}

void DicomRohdaten_klasse::FehlerEintragen(const String_class& text)
{
    fehlerText_ = text;
    // The searched tag is used because after a failed search the current header belongs to another
    // element or is the no-element mark. A later error replaces an earlier one, while the flags
    // keep both.
    fehlerOrt_ = "(" + Hex4(suchGruppe_) + ", " + Hex4(suchElement_) + ")";
    if (!beschreibung_.empty())
        fehlerOrt_ += " " + beschreibung_;
}

void DicomRohdaten_klasse::WertProtokollieren(const String_class& text)
{
    if (!logSchalter_)
        return;
    static const int kVor[] = {0, 3, 6, 9};
    const int stufe = std::clamp(ebene_, 1, 4) - 1;
    // The blanks before and after the tag always add up to 9, so the columns behind it line up at
    // every level: level 3 has 6 before and 3 after.
    String_class zeile = std::string(static_cast<std::size_t>(kVor[stufe]), ' ') + Tag(",") +
                         std::string(static_cast<std::size_t>(9 - kVor[stufe]), ' ');
    String_class wert = text;
    if (wert.size() < 12)
        wert.resize(12, ' ');
    zeile += "  " + FesterText(reinterpret_cast<const uint8_t*>(kopf_.vr), 2, 2) + "  " + wert;
    if (!beschreibung_.empty())
        zeile += "      (" + beschreibung_ + ")";
    LogZeile(zeile);
}

void DicomRohdaten_klasse::LogOeffnen(const String_class& quelle, const String_class& name)
{
    if (!logSchalter_)
        return;
    // Without a name, every file uses the same log title; a name gives each source its own.
    const String_class titel =
        name.empty() ? String_class("DICOM_Import") : ImportLog_klasse::QuellTitel(name) + "_DCM";
    log_.Oeffnen(System_klasse::LogVerzeichnis() + titel + ".log",
                 {ImportLog_klasse::Sternzeile(),
                  "Velmorin Import Log - DICOM OPV - Date: " + ImportLog_klasse::DatumUndZeit(), " ",
                  "Source File: " + quelle, " ", "****** BEGIN OF LOG ******"});
}

void DicomRohdaten_klasse::LogZeile(const String_class& text)
{
    if (logSchalter_)
        log_.Zeile(text);
}

void DicomRohdaten_klasse::LogSchliessen()
{
    // Each line is written with the file opened and closed; nothing stays open.
}

void DicomRohdaten_klasse::PunkteLogOeffnen(const String_class& /*quelle*/, const String_class& name)
{
    if (!punkteLogSchalter_)
        return;
    const String_class titel = name.empty() ? String_class("DICOM_Import_Points")
                                            : ImportLog_klasse::QuellTitel(name) + "_DCM_Points";
    punkteLog_.Oeffnen(System_klasse::LogVerzeichnis() + titel + ".log",
                       {ImportLog_klasse::Sternzeile(),
                        "Velmorin POINTS Import Log - DICOM OPV - Date: " + ImportLog_klasse::DatumUndZeit(),
                        ImportLog_klasse::Sternzeile()});
}

void DicomRohdaten_klasse::PunkteLogZeile(const String_class& text)
{
    // Tests the switch itself, so callers can pass lines without asking whether the points log is
    // on.
    if (punkteLogSchalter_)
        punkteLog_.Zeile(text);
}

void DicomRohdaten_klasse::PunkteLogSchliessen() {}
