// The drawing surface's construction, resources, size, picture mapping and dispatch.
#include <cmath>

#include "core/OptionsRecord.h"
#include "drawing/Surface.h"
#include "drawing/SurfaceBitmaps.h"
#include "drawing/print/PrinterObject.h"
#include "formats/WorkNotice.h"

namespace {

// Start values only. Zeichnen rewrites slots 3 and 4 of the member copy from slots 14 to 18, and
// takes symbol colours from slots 11 to 13, so the upper entries are sources and must keep their
// places.
constexpr std::array<uint32_t, 19> kGraustufen{
    0x000000, 0xFFFFFF, 0x00FFFF, 0x00C040, 0x00A000, 0x00D2D2, 0x0060B8, 0x0000B8, 0xFFFFFF, 0x8000C0,
    0xB80000, 0x00A000, 0x007F00, 0x007F00, 0x00C040, 0x00E800, 0x00A000, 0x00A000, 0x00E800};
// Shorter than or equal to SymbolFarben in length; Initialisieren clears that array first, so
// slots past this table stay 0.
constexpr std::array<uint32_t, 22> kSymbole{0x000000, 0xFFFFFF, 0x00FFFF, 0x00A000, 0x007F00, 0x00D2D2,
                                            0x0060B8, 0x0000B8, 0x000000, 0x8000C0, 0xB80000, 0x00E800,
                                            0x0000FF, 0x000000, 0x000000, 0x808080, 0x808000, 0x007800,
                                            0x00A000, 0x0060B8, 0x0000C8, 0x3000FF};

constexpr const char* kQuelle = "VFlaech0";

// Returns false for an id that SurfaceBitmap does not know, and then leaves the bitmap as it was.
bool LoadInto(Bitmap_class& bitmap, int id)
{
    const QImage image = SurfaceBitmap(id);
    if (image.isNull())
        return false;
    bitmap.Attach(image);
    return true;
}

}  // namespace

VirtuelleFlaeche_klasse::VirtuelleFlaeche_klasse(QObject* owner, Palette_class* palette, int16_t bitsPerPixel)
    : VirtualDevice_class(palette, owner, bitsPerPixel)
{
    Initialisieren();
}

// Keeps the address of the printer, not a copy, so the printer must live as long as this surface
// may draw. FarbdruckErfragen prefers it to AktuellerDrucker.
VirtuelleFlaeche_klasse::VirtuelleFlaeche_klasse(Printer_class& drucker, Palette_class* palette,
                                                 int16_t bitsPerPixel)
    : VirtualDevice_class(palette, bitsPerPixel), drucker_(&drucker)
{
    Initialisieren();
}

VirtuelleFlaeche_klasse::VirtuelleFlaeche_klasse(Palette_class* palette, int16_t bitsPerPixel)
    : VirtualDevice_class(palette, bitsPerPixel)
{
    Initialisieren();
}

VirtuelleFlaeche_klasse::~VirtuelleFlaeche_klasse()
{
    ResourcenFreigeben();
}

// Shared by the three constructors. The start scale of 90 is the upper end of the range Zeichnen
// accepts, and output medium 1 selects the screen branches; the code tests for 2 when it means the
// printer.
void VirtuelleFlaeche_klasse::Initialisieren()
{
    UeberschriftZeigen = 1;
    AugeZeigen = 1;
    NeuZeichnenFlag = 1;
    ObjektNummer = -1;
    ObjektTyp = 0;
    ZeichenArt = 0;
    ZeichenUnterArt = 0;
    MassStabAktuell = 90;
    Drehwinkel = 0;
    Kippwinkel = 40;
    AusgabeMedium = 1;
    // Taken from the real size, so a first GroesseAnpassen with the same size returns at once.
    FlaechenGroesse = Groesse();
    fillColor = 0xC0C0C0;
    GraustufenFarben = kGraustufen;
    SymbolFarben.fill(0);
    for (std::size_t i = 0; i < kSymbole.size(); ++i)
        SymbolFarben[i] = kSymbole[i];
}

int VirtuelleFlaeche_klasse::OptionsFlag() const
{
    return Optionen ? Optionen->OctopusStyleIndices() : 0;
}

// Type 0, which a new surface has, falls through to the default page, as do 19 and numbers above
// 34.
int VirtuelleFlaeche_klasse::HilfeKontextId() const
{
    switch (ObjektTyp) {
        case 1:
            return 50000;
        case 2:
        case 3:
        case 4:
            return 50001;
        case 5:
            return 50033;
        case 7:
            return 50003;
        case 11:
            return 50002;
        case 12:
            return 50023;
        case 13:
            return 50006;
        case 14:
            return 50005;
        case 15:
            return 50020;
        case 16:
            return 50015;
        case 17:
            return 50016;
        case 18:
            return 50017;
        case 20:
            return 50007;
        case 21:
            return 50024;
        case 22:
            return 50025;
        case 23:
            return 50026;
        case 24:
            return 50018;
        case 25:
            return 50019;
        case 26:
            return 50008;
        case 27:
            return 50009;
        case 28:
            return 50010;
        case 29:
            return 50021;
        case 30:
            return 208;
        case 31:
            return 50011;
        case 32:
            return 50014;
        case 33:
            return 50013;
        case 34:
            return 50029;
        // Types 6, 8, 9 and 10 have no page of their own: they show the page of their nearest
        // relative (numeric map for 6, 9 and 10, cumulative curve for 8).
        case 6:
        case 9:
        case 10:
            return 50000;
        case 8:
            return 50003;
        default:
            return 40004;
    }
}

// Collects pairs of target bitmap and id first and loads them in one loop, so that a single place
// handles failure. AusgabeMedium, DruckVariante and the options must be settled before the call,
// because they choose the ids. Zeichnen runs this anew for each drawing.
void VirtuelleFlaeche_klasse::ResourcenInitialisieren()
{
    // Drops what an earlier call left behind, so a change of medium cannot mix old and new
    // objects.
    ResourcenFreigeben();
    const bool drucker = AusgabeMedium == 2;
    static constexpr std::array<int, 10> kLegendeDrucker{155, 156, 158, 157, 159, 246, 247, 249, 248, 250};
    static constexpr std::array<int, 10> kLegendeSchirm{240, 241, 242, 243, 244, 236, 237, 238, 239, 245};
    const bool dritteVariante = OptionsFlag() != 0;
    std::vector<std::pair<Bitmap_class*, int>> plan;
    // These tables must agree position by position with those in SurfaceBitmaps.cpp, or a legend
    // slot would receive another symbol.
    for (int k = 0; k < 10; ++k)
        plan.emplace_back(&LegendenSymbole[k], drucker ? kLegendeDrucker[k] : kLegendeSchirm[k]);
    // Slot k shows k + 1 dots: k = 0 loads 284 or 274, and both lead to NumberedSymbol(1).
    for (int k = 0; k < 10; ++k)
        plan.emplace_back(&NummernSymbole[k], (drucker ? 284 : 274) + k);
    const int ersteA = drucker ? 262 : 231, zweiteA = drucker ? 263 : 261;
    // The options flag changes only the id here; SurfaceBitmap returns the same open square for
    // both variants.
    const int dritteA = drucker ? (dritteVariante ? 273 : 264) : (dritteVariante ? 272 : 232);
    const int ersteB = drucker ? 224 : 223, zweiteB = drucker ? 226 : 225;
    const int dritteB = drucker ? (dritteVariante ? 271 : 235) : (dritteVariante ? 270 : 233);
    plan.emplace_back(&SymbolPaare[0][0], ersteA);
    plan.emplace_back(&SymbolPaare[1][0], zweiteA);
    plan.emplace_back(&SymbolPaare[2][0], dritteA);
    plan.emplace_back(&SymbolPaare[0][1], ersteB);
    plan.emplace_back(&SymbolPaare[1][1], zweiteB);
    plan.emplace_back(&SymbolPaare[2][1], dritteB);
    plan.emplace_back(&LogoBitmap, drucker && DruckVariante ? 119 : 108);
    // Pattern slots count from 1 like the grey classes, so slot 0 stays unfilled. Class 3 loads
    // 253 for the screen and 1403 for the printer.
    for (int k = 1; k <= 10; ++k)
        plan.emplace_back(&MusterBitmaps[k], (drucker ? 1400 : 250) + k);

    bool bitmapsOk = true;
    // The first failure ends the loading; bitmaps later in the plan stay empty and no brush is
    // made.
    for (auto& [bitmap, id] : plan)
        if (!LoadInto(*bitmap, id)) {
            bitmapsOk = false;
            break;
        }
    // Starts from bitmapsOk, so it is also false after a bitmap failure. That is why the report of
    // -3 below tests both flags: a missing bitmap is reported as -4 alone.
    bool pinselOk = bitmapsOk;
    if (bitmapsOk)
        for (int k = 1; k <= 10; ++k) {
            MusterPinsel[k].CreatePattern(MusterBitmaps[k]);
            if (MusterPinsel[k].Handle() == 0) {
                pinselOk = false;
                break;
            }
        }
    // The solid brushes come last and only when everything before them succeeded. A failure is
    // reported but not returned, so the caller draws on regardless.
    if (bitmapsOk && pinselOk) {
        GrauPinsel.CreateSolid(0x808080);
        if (GrauPinsel.Handle() == 0)
            Velmorin_klasse::FehlerMelden(-1, "ResourcenInitialisieren", kQuelle, 566);
        WeissPinsel.CreateSolid(0xFFFFFF);
        if (WeissPinsel.Handle() == 0)
            Velmorin_klasse::FehlerMelden(-2, "ResourcenInitialisieren", kQuelle, 569);
    }
    if (!pinselOk && bitmapsOk)
        Velmorin_klasse::FehlerMelden(-3, "ResourcenInitialisieren", kQuelle, 572);
    if (!bitmapsOk)
        Velmorin_klasse::FehlerMelden(-4, "ResourcenInitialisieren", kQuelle, 575);
}

// Runs at the start of loading, at the end of Zeichnen and in the destructor, so it regularly
// meets objects that are already released or were never filled.
void VirtuelleFlaeche_klasse::ResourcenFreigeben()
{
    for (auto& b : MusterBitmaps)
        b.DeleteObject();
    for (auto& b : MusterPinsel)
        b.DeleteObject();
    for (auto& b : LegendenSymbole)
        b.DeleteObject();
    for (auto& b : NummernSymbole)
        b.DeleteObject();
    for (auto& paar : SymbolPaare)
        for (auto& b : paar)
            b.DeleteObject();
    LogoBitmap.DeleteObject();
    GrauPinsel.DeleteObject();
    WeissPinsel.DeleteObject();
}

// Returns 1 without touching the redraw flag when the size is unchanged.
int VirtuelleFlaeche_klasse::GroesseAnpassen(QSize size)
{
    if (size == FlaechenGroesse)
        return 1;
    const int ok = GroesseSetzen(size);
    NeuZeichnenFlag = ok ? 1 : 0;
    // Reads the size back instead of storing the request, so the next comparison uses what the
    // surface really has.
    FlaechenGroesse = Groesse();
    return ok;
}

int VirtuelleFlaeche_klasse::GroesseAktualisieren()
{
    return GroesseSetzen(Groesse());
}

// Works out centre, margins and pixels per degree for the current size, medium and scale;
// PunktInPixel and LaengeInPixel depend on these results. For a screen surface of 800 x 600 at
// scale 90 the margins are 80 and 60, the factors 640 / 2 / 90 = 3.56 and 480 / 2 / 90 = 2.67, and
// the smaller one serves both axes. The centre is (400, 317): 0.53f lies just below 0.53, and the
// cast cuts 317.99998 down.
void VirtuelleFlaeche_klasse::AbbildungBerechnen()
{
    const QSize s = Groesse();
    const int w = s.width(), h = s.height();
    const float f = AusgabeMedium == 2 ? 12.5f : 10.0f;
    // The factors are single-precision constants multiplied in double precision.
    Mittelpunkt = QPoint(w / 2, static_cast<int>(double(h) * double(0.53f)));
    // The integer division comes first, so the margin grows in steps: a width of 799 gives 7 * 10
    // = 70 pixels, not 79.
    RandX = static_cast<int16_t>(float(w / 100) * f);
    RandY = static_cast<int16_t>(float(h / 100) * f);
    // Keeps the divisions below from a zero or negative scale; the factors then hold their former
    // values.
    if (MassStabAktuell < 1)
        return;
    PixelProGradX = float(w - 2 * RandX) / 2.0f / float(MassStabAktuell);
    PixelProGradY = float(h - 2 * RandY) / 2.0f / float(MassStabAktuell);
    const float kleiner = std::min(PixelProGradX, PixelProGradY);
    // One factor for both directions keeps a degree equally long across and down.
    PixelProGradX = PixelProGradY = kleiner;
}

QPoint VirtuelleFlaeche_klasse::PunktInPixel(float x, float y) const
{
    // Each product is truncated to a short; values beyond its range stop at its ends.
    auto kurz = [](float v) {
        // Written as a negated comparison so that NaN also ends here instead of reaching the cast,
        // which would be undefined for it.
        if (!(v > -32768.0f))
            return int16_t(-32768);
        if (v >= 32767.0f)
            return int16_t(32767);
        return static_cast<int16_t>(v);
    };
    // Picture y grows upwards and pixel y downwards, hence the minus. With factor 2.67 and centre
    // (400, 317), the point (10, 10) lands on (426, 291).
    return QPoint(Mittelpunkt.x() + kurz(PixelProGradX * x), Mittelpunkt.y() - kurz(PixelProGradY * y));
}

// Rounds, where PunktInPixel truncates. On the screen a result below 6 pixels is raised to 6, zero
// and negative ones included; in print the length stays as computed.
int VirtuelleFlaeche_klasse::LaengeInPixel(float laenge) const
{
    const int n = static_cast<int>(std::lround(double(PixelProGradY) * laenge));
    return AusgabeMedium != 2 && n < 6 ? 6 : n;
}

// Leaves `font` pointing at the caller's object, so the caller must reset it before that object
// goes out of scope. A height of 0 keeps the size and weight already set.
void VirtuelleFlaeche_klasse::SchriftWaehlen(Font_class& schrift, int hoehe)
{
    font = &schrift;
    if (Optionen) {
        const String_class face(Optionen->FontFace());
        schrift.SetFaceName(face);
    }
    if (hoehe != 0) {
        schrift.SetSize(QSize(0, hoehe));
        if (hoehe <= 20)
            schrift.SetBold(1);
    }
}

// Can only switch colour off: once Farbig is 0 this returns early and nothing here sets it again.
// Without any printer the setting stays as it is.
void VirtuelleFlaeche_klasse::FarbdruckErfragen()
{
    if (AusgabeMedium != 2 || !Farbig)
        return;
    const Printer_class* drucker = drucker_ ? drucker_ : AktuellerDrucker;
    if (drucker)
        Farbig = drucker->Farbdruck() ? 1 : 0;
}

// Draws the whole surface in a fixed order: colour ability, size and resources first, then the
// colours, the picture chosen by ZeichenArt, and the date. Colour ability has to be known early
// because the map drawing receives Farbig. The bitmaps and brushes exist only between loading and
// release here, so the drawing methods that use them rely on being called from within.
void VirtuelleFlaeche_klasse::Zeichnen()
{
    const WaitCursor_class warten;
    SeitenZeilen.clear();
    UeberschriftOrt = QRect();
    FarbdruckErfragen();
    GroesseAktualisieren();
    ResourcenInitialisieren();
    Block block(*this);
    const bool drucker = AusgabeMedium == 2;
    // Slots 3 and 4 are set afresh in either branch from slots 11 to 18, which are not written
    // here. The flag can therefore change between drawings without losing a colour.
    if (GruenStufenGetrennt) {
        GraustufenFarben[3] = GraustufenFarben[drucker ? 15 : 14];
        GraustufenFarben[4] = GraustufenFarben[16];
        SymbolFarben[3] = GraustufenFarben[11];
        SymbolFarben[4] = GraustufenFarben[12];
    } else {
        GraustufenFarben[3] = GraustufenFarben[4] = GraustufenFarben[drucker ? 18 : 17];
        SymbolFarben[3] = SymbolFarben[4] = GraustufenFarben[13];
    }

    if (!*bild_.BerechnetFlag() || *bild_.Fehlercode() != 0) {
        HinweisZeichnen();
        UeberschriftZeichnen();
    } else {
        // A scale outside 1 to 90 suppresses the maps and the distribution without a notice,
        // because the notice depends on missing data only.
        const bool skala = MassStabAktuell >= 1 && MassStabAktuell <= 90;
        const bool daten = *bild_.GueltigFlag() != 0;
        if (skala)
            AbbildungBerechnen();
        switch (ZeichenArt) {
            case 0:
                break;
            case 1:
            case 6:
                if (skala && daten)
                    ZahlenWerteZeichnen(0);
                else if (!daten)
                    HinweisZeichnen();
                UeberschriftZeichnen();
                SignifikanzMarkeZeichnen();
                if (ObjektTyp == 9)
                    TextObjektZeichnen(3, 95, 1);
                else
                    TextObjektZeichnen(2, 84, 1);
                break;
            case 2:
            case 3:
            case 4:
                if (skala && daten) {
                    GraukarteZeichnen(Farbig);
                    // The figures follow the grey map so that they are not painted over; kind 2
                    // shows the map alone.
                    if (ZeichenArt != 2)
                        ZahlenWerteZeichnen(1);
                } else if (!daten) {
                    HinweisZeichnen();
                }
                UeberschriftZeichnen();
                SignifikanzMarkeZeichnen();
                break;
            case 5:
                if (skala && daten)
                    GrauBildZeichnen();
                else if (!daten)
                    HinweisZeichnen();
                UeberschriftZeichnen();
                break;
            case 7:
                if (ObjektTyp == 27 || ObjektTyp == 28 || ObjektTyp == 29)
                    UeberschriftZeichnen();
                if (ObjektTyp == 30)
                    TextObjektZeichnen(3, 1, 0);
                else
                    TextObjektZeichnen(1, 1, 0);
                break;
            case 8:
                if (skala && daten)
                    VerteilungZeichnen();
                else if (!daten)
                    HinweisZeichnen();
                break;
            // These kinds test only for data, so they are drawn at a scale outside 1 to 90 too,
            // with the mapping not recalculated.
            case 9:
            case 10:
            case 12:
                if (daten) {
                    VerlaufZeichnen();
                    UeberschriftZeichnen();
                    SignifikanzMarkeZeichnen();
                } else {
                    HinweisZeichnen();
                }
                break;
            case 11:
                LegendeZeichnen();
                break;
            case 13:
                LogoZeichnen();
                break;
            case 14:
                HinweisZeichnen();
                break;
            default:
                // Only numbers above 14 are reported; negative ones draw nothing but the date.
                if (ZeichenArt > 14)
                    Velmorin_klasse::FehlerMelden(-1, "Zeichnen", kQuelle, 906);
                break;
        }
    }
    DatumZeichnen();
    NeuZeichnenFlag = 0;
    ResourcenFreigeben();
}
