#pragma once
// The drawing surface: one output object of an exam (numeric map, grey map, probability map,
// legend, text block, logo, ...) drawn into an off-screen device for the screen or a printed
// page.
//
// The owning window fills the picture data, sets the object type, drawing kind, sub-kind, the
// settings and the scale, and calls Zeichnen; a picture window then shows the device's picture
// and printing copies it onto the page. Bitmaps and brushes exist only while Zeichnen runs.
//
// Coordinates: `Mittelpunkt` is the pixel of 0 degrees, degrees grow to the right and upwards,
// `PixelProGrad` is the same on both axes after AbbildungBerechnen. Colours are COLORREFs.
// GUI thread only.
#include <QFont>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "drawing/VirtualDevice.h"
#include "visualfield/PictureData.h"

class OptionsRecord;
class Printer_class;

class VirtuelleFlaeche_klasse : public VirtualDevice_class, public VelmorinLink_klasse {
public:
    // Screen surface (usually -1 bits per pixel) and printer surface (usually 4): the printer
    // surface of `drucker` asks it whether it prints in colour; one made without a printer asks
    // the application's printer (AktuellerDrucker), when there is one.
    VirtuelleFlaeche_klasse(QObject* owner, Palette_class* palette, int16_t bitsPerPixel);
    VirtuelleFlaeche_klasse(Printer_class& drucker, Palette_class* palette, int16_t bitsPerPixel);
    VirtuelleFlaeche_klasse(Palette_class* palette, int16_t bitsPerPixel);
    ~VirtuelleFlaeche_klasse() override;

    int HilfeKontextId() const;
    void ResourcenInitialisieren();
    void ResourcenFreigeben();
    // Resize when the size differs from FlaechenGroesse; 1, or 0 when no picture could be made.
    virtual int GroesseAnpassen(QSize size);
    virtual int GroesseSetzenLogisch(QSize size) { return GroesseAnpassen(size); }
    int GroesseAktualisieren();
    void AbbildungBerechnen();
    QPoint PunktInPixel(float x, float y) const;
    int LaengeInPixel(float laenge) const;
    // Makes `schrift` the device's font; a height above 0 sets the cell height in pixels, and
    // a height of at most 20 makes it bold.
    void SchriftWaehlen(Font_class& schrift, int hoehe);
    void Zeichnen() override;

    // Legends, labels, field outline and grey maps.
    void TextAnkern(const String_class& text, uint32_t anker, Font_class& schrift, const QPoint* versatz);
    void UeberschriftZeichnen();
    void HinweisZeichnen();
    void SignifikanzMarkeZeichnen();
    void DatumZeichnen();
    void LegendeZeichnen();
    void LogoZeichnen();
    void GraukarteZeichnen(int farbig);
    // The three-dimensional grey picture (drawing kind 5), turned by Drehwinkel and tilted by
    // Kippwinkel; needs a scale of 1..90 and valid picture data.
    void GrauBildZeichnen();
    int GrauWerteEintragen(Grau_klasse** a, Grau_klasse** b, Grau_klasse** c);
    void AussenkreisZeichnen();
    void RingeZeichnen();
    void AchsenkreuzZeichnen();
    // The blind-spot triangle; moved just below (or above) the value texts and symbols it would
    // cover, so that both stay readable.
    // The blind-spot marker clear of the marks `besetzt`; the box it was drawn in (empty: none).
    QRect BlindenFleckZeichnen(int16_t groesse, const std::vector<QRect>& besetzt = {});
    void MassStabTextZeichnen();
    // The scale label: "  30\xB0", framed "<<   30\xB0 >>" when a plotted point lies beyond the
    // scale (and within 90 degrees).
    String_class MassStabText() const;
    // Where an anchor code puts a text, and the text alignment it gives (rotated: the font turns
    // by 90 degrees).
    QPoint AnkerPosition(uint32_t anker, uint32_t& ausrichtung, bool& gedreht) const;

    // Numeric values and probability symbols.
    void ZahlenWerteZeichnen(int16_t aufGrau);
    int ZahlenSchriftHoehe(int16_t anzahl) const;
    // On paper: the letter width (logical) that keeps the values of neighbouring points of a
    // row apart, or 0 when the values' own font does.
    int ZahlenBreiteAufPapier(int16_t anzahl, int absolut);
    int zahlenBreite_ = 0;
    // The boxes of the values a point map drew (the marks that are numbers).
    std::vector<QRect> zahlenKaesten_;
    // Adds the rectangles of the texts and symbols drawn to `besetzt` when given.
    void PunktWerteZeichnen(int16_t anzahl, int16_t punkt, QPoint position, int absolut, int aufGrau,
                            std::vector<QRect>* besetzt = nullptr);
    // The text of value `v` (index i) of point p, or an empty text when it is not drawn.
    String_class ZahlenText(const BildPunkt& p, int i, float v, int absolut) const;
    // "fneg: 12%", or the label and "-%" when the value is not measured (negative); a limit of 0
    // or below does not hide the value.
    static String_class ZuverlaessigkeitText(const char* name, const FangVersuch_klasse& f);
    void SignifikanzLegendeZeichnen();
    void ZuverlaessigkeitZeichnen();

    // Cumulative distribution, its frame and scales.
    struct Rahmen {
        int links = 0, oben = 0, rechts = 0, unten = 0, breite = 0, hoehe = 0;
    };
    void VerteilungZeichnen();
    QPoint DiagrammRahmenZeichnen(int hVon, int hBis, int vVon, int vBis, float& sx, float& sy,
                                  Rahmen& rahmen);
    void SkalaSenkrechtZeichnen(Font_class& schrift, const Rahmen& rahmen, int von, int bis, int richtung,
                                const String_class& einheit, int seite);
    void SkalaWaagrechtZeichnen(Font_class& schrift, const Rahmen& rahmen, int von, int bis, int richtung,
                                const String_class& einheit);
    void NormBandZeichnen(float sx, float sy);
    void KumulativeKurveZeichnen(const int16_t* raenge, float sx, float sy);
    // Time-course diagrams (box, FD and Percy plots) of a trend's exams.
    struct VerlaufElement {
        int32_t schluessel = 0;
        Datum_klasse datum;
        std::array<float, 18> werte{};  // deciles, box values, mean deviation, second index
        // The signed trend significance in percent by value index: 0..10 the deciles', 16 the
        // mean deviation's, 17 the second index's (the reference values the trend fill keeps).
        std::array<float, 18> signifikanz{};
        int unzuverlaessig = 0;
        float zeitpunkt = 0.0f;
        int links = 0, rechts = 0;
        std::array<int, 18> hoehen{};
    };
    void VerlaufZeichnen();
    QPoint VerlaufRahmenZeichnen(int tage, float& sx, float& sy, Rahmen& rahmen);
    void VerlaufHoehenBerechnen(float sy);
    void VerlaufZeitpunkteBerechnen(float sx, const Datum_klasse& erstes);
    int VerlaufBoxBreite() const;
    void VerlaufBoxenSetzen(int breite, int verschiebung);
    void VerlaufKurveZeichnen(int index, const String_class& text, int gestrichelt, int signifikanzFarben,
                              int kreuze, int dick);
    // The date axis under a time-course diagram, its ticks on the points' scale of sx pixels a day.
    void DatumsSkalaZeichnen(Font_class& schrift, const Rahmen& rahmen, int tage, float sx,
                             const Datum_klasse& erstes, int verschiebung);
    // The label of a date-scale tick `schritte` units after `start` (units of 1, 30 or 365 days):
    // day-month (US format: month/day), month/two-digit year, or the year.
    static String_class DatumsBeschriftung(int einheit, const Datum_klasse& start, int schritte);
    // The elements in the table's walk order, and their order by key.
    std::vector<VerlaufElement> verlauf;
    std::vector<int> verlaufNachSchluessel;
    int VerlaufObergrenze = 0;
    // The labels of the percentile curves as drawn: the curve, the label's box and the place on
    // its curve it stands beside or on (surface pixels).
    struct VerlaufBeschriftung {
        int index = 0;
        QRect kasten;
        QPoint anker;
    };
    std::vector<VerlaufBeschriftung> VerlaufBeschriftungen;
    void VerlaufBeschriftungenZeichnen();

    // Whether the normal band of the picture data is usable (lower limit at 0 % not below -8).
    int NormBandGueltig = 0;

    // Text objects.
    void TextObjektZeichnen(int xProzent, int yProzent, int kleinWeglassen);
    // The lines of `text` for windows of `laenge` characters: a line feed in the window ends the
    // line, else it breaks at the window's last blank (both pieces trimmed); a window without a
    // blank breaks at its end.
    static String_class TextUmbrechen(const std::string& text, int laenge);
    // A printed text object: whole, at the largest size that fits (see SurfaceTexts.cpp).
    void SeitenTextZeichnen(QPoint ort, const String_class& text, int h, std::vector<int>& tabs,
                            const std::function<void(int)>& schriftSetzen);
    // Keeps the lines just drawn from `ort` as SeitenZeilen.
    void ZeilenVermerken(QPoint ort, const String_class& text, const std::vector<int>& tabs);
    // The height of the smallest legible printed line in device pixels.
    int KleinsteSeitenZeile() const;
    // The resolution of the printer the surface draws for (100 without one).
    int SeitenAufloesung() const;
    // Lines wider than the surface from x broken between words, in the current font; with
    // `inTeilen` a line whose items stand apart by two blanks or more only between them.
    String_class ZeilenUmbrechen(int x, const String_class& text, bool inTeilen = false) const;
    // The lines a printed text object drew, each with its top-left corner and font: the page
    // keeps them as searchable text. Emptied when a drawing starts.
    struct SeitenZeile {
        QPoint lage;
        QString text;
        QFont schrift;
    };
    std::vector<SeitenZeile> SeitenZeilen;
    // How many printed text objects, in the whole program run, did not fit their area even at
    // the smallest legible size (their last lines then stand beyond it).
    static inline std::atomic<int> SeitenTextUeberstand{0};
    // How many texts, in the whole program run, were drawn on paper in letters (the em) below
    // 7 points.
    static inline std::atomic<int> SeitenTextZuKlein{0};
    // How many marks of a printed point map (values, symbols, the blind-spot marker), in the
    // whole program run, were drawn over or against another one.
    static inline std::atomic<int> SeitenZeichenUeberdeckt{0};

    BildDaten& Bild() { return bild_; }

    int ObjektNummer = -1;
    int AusgabeMedium = 1;  // 1 screen, 2 printer page
    std::array<int32_t, 2> Schluessel{};
    int NeuZeichnenFlag = 1;
    QSize FlaechenGroesse;
    int16_t MassStabAktuell = 90;
    QPoint Mittelpunkt;
    int UeberschriftZeigen = 1;
    // Where the last drawing put the main caption at the lower right (empty: none drawn).
    QRect UeberschriftOrt;
    // The width at the lower right that the 3-D view's caption leaves free on the screen (its
    // reset button stands there).
    int DreiDEckeFrei = 0;
    int AugeZeigen = 1;
    int16_t RandX = 0, RandY = 0;
    float PixelProGradX = 0.0f, PixelProGradY = 0.0f;
    int16_t Drehwinkel = 0;
    int16_t Kippwinkel = 40;
    std::array<uint32_t, 31> SymbolFarben{};
    std::array<uint32_t, 19> GraustufenFarben{};
    std::array<Bitmap_class, 11> MusterBitmaps;
    std::array<Brush_class, 11> MusterPinsel;
    Brush_class GrauPinsel;
    Brush_class WeissPinsel;
    std::array<Bitmap_class, 10> LegendenSymbole;  // set 0..9
    std::array<Bitmap_class, 10> NummernSymbole;   // set 1..10
    std::array<std::array<Bitmap_class, 2>, 3> SymbolPaare;
    Bitmap_class LogoBitmap;
    int ZeichenArt = 0;
    int ZeichenUnterArt = 0;
    int ObjektTyp = 0;
    int Farbig = 1;
    int DruckVariante = 0;
    int KleineAbweichungAlsZeichen = 0;
    int GruenStufenGetrennt = 0;
    int DifferenzModus = 0;
    int EineDezimale = 0;
    int ZweiWerte = 0;
    int SerienEinstellung1 = 0;  // read by the series display's drawing
    int SerienEinstellung2 = 1;
    int SignifikanzLegende = 0;
    int DatumZeigen = 0;
    int VorzeichenUmkehren = 0;
    int ProzentAchse = 1;
    int ZahlenUnterdruecken = 0;
    int PlusZeichen = 0;
    int TrendSymbol = 0;
    int ZuverlaessigkeitZeigen = 0;
    // The options the drawing reads (font face, the small-deviation sign and symbol-set flag);
    // null reads as cleared options. Not owned.
    const OptionsRecord* Optionen = nullptr;

private:
    void Initialisieren();
    int OptionsFlag() const;
    // On a printer page with colour asked: whether the printer prints in colour.
    void FarbdruckErfragen();
    Pen_class LinienStift(uint32_t bildschirmFarbe) const;

    BildDaten bild_;
    Printer_class* drucker_ = nullptr;

    // While set, the texts drawn on paper are kept as SeitenZeilen too (the eye of a map).
    bool textVermerken_ = false;

protected:
    void TextGezeichnet(const QRect& box, const QString& text, const QFont& schrift) override;
};
