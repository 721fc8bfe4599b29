#include "displays/manager/DisplayContainer.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "core/Velmorin.h"
#include "displays/manager/DisplayControl.h"
#include "ui/MessageDialog.h"

namespace {
ContainerUmgebung* umgebung_ = nullptr;

constexpr int kTextModulFehlt = 32851;

const char* ArtWort(int art)
{
    switch (art) {
        case 151:
            return "SERIES Module\n\n";
        case 152:
            return "SINGLE Module\n\n";
        case 153:
            return "ODOS Module\n\n";
        default:
            return "TREND Module\n\n";
    }
}
}  // namespace

ContainerUmgebung* ContainerUmgebung::Programm()
{
    return umgebung_;
}

void ContainerUmgebung::Setzen(ContainerUmgebung* umgebung)
{
    umgebung_ = umgebung;
}

DisplayContainer_klasse::DisplayContainer_klasse(int art) : art_(art)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    QMdiArea* bereich = umgebung_ ? umgebung_->Bereich() : nullptr;
    if (bereich)
        bereich->addSubWindow(this);
    hide();
}

DisplayContainer_klasse::~DisplayContainer_klasse() = default;

int16_t DisplayContainer_klasse::Initialisieren(void* dokument)
{
    if (dokument) {
        if (art_ < 151 || art_ > 154) {
            Velmorin_klasse::FehlerMelden(-5, "Initialisieren", "DispCont", 0);
            return -1;
        }
        dokument_ = dokument;
        bool neu = false;
        if (!control_ && !formVersucht_) {
            formVersucht_ = true;
            auto* control = new DisplayControl_klasse(art_, this);
            if (control->HatFenster()) {
                control_ = control;
                setWidget(control_);
                neu = true;
            } else {
                delete control;
            }
        }
        if (!control_) {
            // The display stays unavailable; the rest of the program goes on.
            String_class text;
            text.LoadText(kTextModulFehlt);
            MessageDialog_class::Warning(0, std::string(ArtWort(art_)) + text, 0, "", 0, 0);
            return -1;
        }
        if (neu && umgebung_)
            umgebung_->ContainerAktiviert(this);
    }
    TitelSetzen(titel_);
    initialisiert_ = true;
    return 0;
}

void DisplayContainer_klasse::TitelSetzen(String_class text)
{
    titel_ = text;
    setWindowTitle(QString::fromStdString(titel_));
}

void DisplayContainer_klasse::PositionEinstellen(int richtung, int ganz)
{
    if (isMinimized() || isMaximized())
        showNormal();
    QSize groesse(300, 300);
    int werkzeug = 0;
    int status = 0;
    if (umgebung_) {
        groesse = umgebung_->HauptfensterGroesse();
        werkzeug = umgebung_->WerkzeugleisteHoehe();
        status = umgebung_->StatusleisteHoehe();
    }
    platz_ =
        ContainerPlatzBerechnen(art_, richtung, ganz, groesse.width(), groesse.height(), werkzeug, status);
    setGeometry(platz_.Links, platz_.Oben, platz_.Breite, platz_.Hoehe);
    update();
}

int DisplayContainer_klasse::SetData(int host, const intptr_t* feld)
{
    return control_ ? control_->SetData(host, feld) : 0;
}

void DisplayContainer_klasse::Show()
{
    if (!control_)
        return;
    Resize();
    control_->Show();
}

void DisplayContainer_klasse::Hide()
{
    if (control_ && isVisible())
        control_->Hide();
    hide();
}

int DisplayContainer_klasse::Close()
{
    if (control_) {
        if (art_ == 151 && isVisible() && umgebung_)
            umgebung_->SerieGeschlossen(this);
        control_->Close();
    }
    hide();
    return 1;
}

void DisplayContainer_klasse::Update()
{
    if (control_)
        control_->Update();
}

void DisplayContainer_klasse::SetToolBarButton(int id)
{
    if (control_)
        control_->SetToolBarButton(id);
}

int DisplayContainer_klasse::CheckToolBarButton(int id)
{
    return control_ ? control_->CheckToolBarButton(id) : 0;
}

void DisplayContainer_klasse::Zoom(int massStab)
{
    if (control_)
        control_->Zoom(massStab);
}

void DisplayContainer_klasse::Print(int automatisch)
{
    if (control_)
        control_->Print(automatisch);
}

int DisplayContainer_klasse::SetCursor(int schluessel)
{
    return control_ && art_ == 151 ? control_->SetCursor(schluessel) : 0;
}

void DisplayContainer_klasse::AusgabeRichtungSetzen(int richtung)
{
    if (control_ && art_ == 151 && (richtung == 1 || richtung == 2))
        control_->AusgabeRichtung(richtung);
}

void DisplayContainer_klasse::Resize()
{
    if (!control_)
        return;
    control_->Resize(0, 0, control_->width(), control_->height());
}

void DisplayContainer_klasse::resizeEvent(QResizeEvent* e)
{
    QMdiSubWindow::resizeEvent(e);
    if (initialisiert_)
        Resize();
}

void DisplayContainer_klasse::closeEvent(QCloseEvent* e)
{
    // Closing a container only hides its display; the manager destroys it.
    e->ignore();
    if (schliesst_)
        return;
    schliesst_ = true;
    Close();
    schliesst_ = false;
}
