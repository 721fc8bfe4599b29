#include "database/TestListWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "core/System.h"
#include "database/Database.h"
#include "database/TestListBox.h"
#include "ui/MessageDialog.h"

namespace {

constexpr int kKnopfIds[6] = {4021, 4022, 4023, 4024, 4025, 4026};
constexpr int kKopfTexte[] = {32968, 32967, 0, 32971, 0, 32969};  // text ids
constexpr int kHinweisTexte[] = {616, 592};                       // text ids

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

}  // namespace

TestlisteFenster_klasse::TestlisteFenster_klasse(QWidget* parent) : QWidget(parent)
{
    auto* raster = new QGridLayout(this);
    raster->setContentsMargins(0, 0, 0, 0);
    raster->setSpacing(0);
    auto* kopf = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        knoepfe_[i] = new QPushButton(this);
        knoepfe_[i]->setObjectName(QString::number(kKnopfIds[i]));
        knoepfe_[i]->setFocusPolicy(Qt::NoFocus);
        const int id = kKnopfIds[i];
        connect(knoepfe_[i], &QPushButton::clicked, this, [this, id] { SortButtonHandler(id); });
        kopf->addWidget(knoepfe_[i]);
    }
    raster->addLayout(kopf, 0, 0, 1, 2);
    liste_ = new TestlisteListe_klasse(this);
    raster->addWidget(liste_, 1, 0);
    leiste_ = new QScrollBar(Qt::Vertical, this);
    raster->addWidget(leiste_, 1, 1);
    auto* fuss = new QHBoxLayout;
    gewaehlt_ = new QLabel(this);
    gewaehlt_->setObjectName("4014");
    anzahl_ = new QLabel(this);
    anzahl_->setObjectName("4012");
    hinweis_ = new QLabel(this);
    hinweis_->setObjectName("4016");
    hinweis_->hide();
    fuss->addWidget(gewaehlt_);
    fuss->addWidget(anzahl_);
    fuss->addWidget(hinweis_, 1);
    raster->addLayout(fuss, 2, 0, 1, 2);
    raster->setRowStretch(1, 1);
}

TestlisteFenster_klasse::~TestlisteFenster_klasse() = default;

QPushButton* TestlisteFenster_klasse::SortKnopf(int id) const
{
    for (int i = 0; i < 6; ++i)
        if (kKnopfIds[i] == id)
            return knoepfe_[i];
    return nullptr;
}

QLabel* TestlisteFenster_klasse::Feld(int id) const
{
    return id == 4012 ? anzahl_ : id == 4014 ? gewaehlt_ : id == 4016 ? hinweis_ : nullptr;
}

int TestlisteFenster_klasse::RueckrufeSetzen(const HandlerLink_class& zeilenHook,
                                             const HandlerLink_class& pufferLaden,
                                             const HandlerLink_class& selektieren,
                                             const HandlerLink_class& auswahlLaden)
{
    const int ergebnis =
        liste_->Initialisieren(this, leiste_, zeilenHook, pufferLaden, selektieren, auswahlLaden);
    SpaltenKoepfeAktualisieren();
    StatusAnzeigen(nullptr);
    return ergebnis;
}

int TestlisteFenster_klasse::Aktualisieren()
{
    const int ergebnis = liste_->Aufbauen();
    SpaltenKoepfeAktualisieren();
    StatusAnzeigen(nullptr);
    return ergebnis < 0 ? ergebnis : 0;
}

void TestlisteFenster_klasse::NachVorneHolen()
{
    raise();
    activateWindow();
}

int TestlisteFenster_klasse::IstAktiv()
{
    return isActiveWindow() ? 1 : 0;
}

TestlisteListbox_klasse* TestlisteFenster_klasse::Listbox()
{
    return liste_;
}

void TestlisteFenster_klasse::SelektionPufferEntleeren()
{
    liste_->SelektionPufferEntleeren();
}

void TestlisteFenster_klasse::ZeileSichtbarMachen(int zeile)
{
    liste_->ZeileSichtbarMachen(zeile);
}

void TestlisteFenster_klasse::ZeileAuswaehlen(int zeile)
{
    liste_->Selektieren(zeile, 0, liste_->ZeileUmschalten(zeile));
}

void TestlisteFenster_klasse::SofortNeuZeichnen()
{
    liste_->repaint();
}

void TestlisteFenster_klasse::StatusAktualisieren()
{
    SpaltenKoepfeAktualisieren();
    StatusAnzeigen(&liste_->Auswahl());
}

void TestlisteFenster_klasse::SpaltenKoepfeAktualisieren()
{
    if (!datenbank_)
        return;
    String_class texte[6];
    for (int i = 0; i < 6; ++i)
        if (kKopfTexte[i])
            texte[i] = Text(kKopfTexte[i]);
    texte[5] = "  " + texte[5];
    for (int i = 0; i < 6; ++i)
        if (!texte[i].empty())
            knoepfe_[i]->setText(QString::fromStdString(texte[i]));
    if (!datenbank_->BefehlVerfuegbar(32813))
        return;
    auto markieren = [&](int index, bool davor) {
        String_class text = texte[index];
        text.ToUpper(0);
        knoepfe_[index]->setText(QString::fromStdString(davor ? "<<< " + text : text + " >>>"));
    };
    switch (datenbank_->Sortierung) {
        case 0:
            markieren(0, false);
            break;
        case 5:
            markieren(1, false);
            break;
        case 1:
            markieren(3, false);
            break;
        case 2:
            markieren(3, true);
            break;
        case 6:
            markieren(5, false);
            break;
        default:
            break;
    }
}

void TestlisteFenster_klasse::StatusAnzeigen(Table_class* auswahl)
{
    const ZeilenInfo& info = liste_->ZeilenInfo();
    const String_class eintraege(static_cast<unsigned int>(std::max(info.Anzahl, 0)));
    String_class gewaehlt(static_cast<unsigned int>(auswahl ? auswahl->GetCount() : 0));
    while (gewaehlt.size() < eintraege.size())
        gewaehlt.insert(gewaehlt.begin(), ' ');
    anzahl_->setText(QString::fromStdString(eintraege));
    gewaehlt_->setText(QString::fromStdString(gewaehlt));
    hinweis_->hide();
    if (Zeilenfehler) {
        hinweis_->setText(QString::fromStdString(Text(kHinweisTexte[0])));
        hinweis_->show();
        return;
    }
    if (!datenbank_)
        return;
    const int reserve = std::max(datenbank_->Status.Reserve, 0);
    const int belegt = std::max(datenbank_->Status.Eintraege, 0);
    const double anteil = reserve + belegt > 0 ? reserve * 100.0 / (reserve + belegt) : 0.0;
    if ((reserve > 20 && anteil > 5.0) || System_klasse::DebugModus()) {
        String_class text = Text(kHinweisTexte[1]);
        text.Replace("%1", String_class(reserve), 1, 0);
        hinweis_->setText(QString::fromStdString(text));
        hinweis_->show();
    }
}

void TestlisteFenster_klasse::TasteVerarbeiten(int taste)
{
    if (!datenbank_)
        return;
    const String_class zeichen(std::string(1, static_cast<char>(taste)));
    datenbank_->Suchen(&zeichen, 1, 0, 0);
}

void TestlisteFenster_klasse::SortButtonHandler(int id)
{
    if (!datenbank_)
        return;
    if (datenbank_->IstSchreibgeschuetzt()) {
        MessageDialog_class::Information(32002, "", 0, "", 0, 0);
        return;
    }
    int ergebnis = 0;
    switch (id) {
        case 4021:
            ergebnis = datenbank_->Sortieren(0);
            break;
        case 4022:
            ergebnis = datenbank_->Sortieren(5);
            break;
        case 4024:
            datenbank_->Sortieren(datenbank_->Sortierung == 1 ? 2 : 1);
            break;
        case 4026:
            datenbank_->Sortieren(6);
            break;
        default:
            break;
    }
    if (ergebnis != 0)
        MessageDialog_class::Warning(55061, "", 0, "", 0, 0);
    liste_->setFocus();
    SpaltenKoepfeAktualisieren();
}
