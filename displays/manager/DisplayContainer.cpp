#include "displays/manager/DisplayContainer.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>

#include "core/Velmorin.h"
#include "displays/base/CommonFormView.h"
#include "displays/manager/DisplayControl.h"
#include "platform/GuiThread.h"
#include "ui/Application.h"
#include "ui/DialogHelp.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"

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

// Enables or greys every item of the command in the menu and its sub-menus.
void Freigeben(QMenu* menu, int id, bool an)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->menu())
            Freigeben(action->menu(), id, an);
        else if (action->data().toInt() == id)
            action->setEnabled(an);
    }
}

// A menu object and its menu go once the events that may still use them have run; a menu
// object whose command still runs goes once that command has returned.
void Entsorgen(QObject* objekt, QMenu* menu)
{
    if (objekt) {
        if (WindowCall_class::Laufend(objekt))
            WindowCall_class::Zerstoeren(objekt);
        else
            objekt->deleteLater();
    }
    if (menu)
        menu->deleteLater();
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

DisplayContainer_klasse::~DisplayContainer_klasse()
{
    if (menuObjekt_ && umgebung_)
        umgebung_->MenuVergessen(menuObjekt_);
    WindowCall_class::Zerstoeren(menuObjekt_);
    delete menu_.data();
}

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
                setProperty(DialogHelp_class::kContextHelpProperty, HilfeKontext(art_));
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
        if (neu)
            NachVorneHolen();
    }
    TitelSetzen(titel_);
    initialisiert_ = true;
    return 0;
}

void DisplayContainer_klasse::TitelSetzen(String_class text)
{
    titel_ = text;
    setWindowTitle(WindowText(titel_));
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

int DisplayContainer_klasse::HilfeKontext(int art)
{
    switch (art) {
        case 151:
            return 4;
        case 152:
            return 6;
        case 153:
            return 7;
        case 154:
            return 8;
        default:
            return 0;
    }
}

std::vector<int> DisplayContainer_klasse::EntfernPositionen(int anzahl, bool systemMenu)
{
    const int eigene = anzahl - (systemMenu ? 1 : 0);
    if (eigene <= 4)
        return {};
    return systemMenu ? std::vector<int>{1, 4} : std::vector<int>{0, 3};
}

void DisplayContainer_klasse::Aktivierung(bool aktiviert)
{
    inAktivierung_ = true;
    try {
        if (aktiviert)
            NachVorneHolen();
        else
            Deaktivieren();
        // The display's form view learns of it as a view of its frame does.
        for (QWidget* w : findChildren<QWidget*>())
            if (auto* form = dynamic_cast<CommonFormView_class*>(w)) {
                form->Aktivierend = 1;
                if (aktiviert)
                    form->Aktiviert();
                else
                    form->Deaktiviert();
                form->Aktivierend = 0;
                break;
            }
    } catch (...) {
    }
    inAktivierung_ = false;
}

void DisplayContainer_klasse::NachVorneHolen()
{
    if (!inAktivierung_ && mdiArea()) {
        const int vorher = aktivierungen_;
        raise();
        mdiArea()->setActiveSubWindow(this);
        // The main window's activation handling has just run the steps.
        if (aktivierungen_ != vorher)
            return;
    }
    ++aktivierungen_;
    if (!umgebung_)
        return;
    // A new menu object each time: what the last deactivation took out of the old menu is back.
    const ContainerMenu neu = umgebung_->MenuErzeugen();
    QObject* altObjekt = menuObjekt_;
    QMenu* altMenu = menu_.data();
    menuObjekt_ = neu.objekt;
    menu_ = neu.menu;
    // The menu object's commands are calls of this container.
    WindowCall_class::BesitzerSetzen(menuObjekt_, this);
    if (menuObjekt_) {
        umgebung_->MdiMenuSetzen(menuObjekt_);
        const bool nurAnsehen = umgebung_->NurAnsehen() != 0;
        Freigeben(menu_, 57601, true);
        Freigeben(menu_, 57600, false);
        Freigeben(menu_, 40020, false);
        Freigeben(umgebung_->TestlistenMenu(dokument_), 57607, true);
        if (!nurAnsehen)
            Freigeben(menu_, 57600, true);
        if (!umgebung_->LinkmodusText().empty() && !nurAnsehen)
            Freigeben(menu_, 40020, true);
        umgebung_->ToolbarZustandAktualisieren();
        AuftragPosten(1);
    }
    if (altObjekt)
        umgebung_->MenuVergessen(altObjekt);
    Entsorgen(altObjekt, altMenu);
}

void DisplayContainer_klasse::Deaktivieren()
{
    if (!umgebung_)
        return;
    if (menuObjekt_) {
        if (menu_) {
            // The system menu of a maximised child is never an item of our menu (it stands beside
            // the menu bar), so the bar's positions count one further than the menu's.
            const bool systemMenu = umgebung_->IstFenstermenu(menuObjekt_) != 0;
            const int versatz = systemMenu ? 1 : 0;
            for (int position :
                 EntfernPositionen(static_cast<int>(menu_->actions().size()) + versatz, systemMenu)) {
                const QList<QAction*> actions = menu_->actions();
                const int index = position - versatz;
                if (index >= 0 && index < actions.size())
                    menu_->removeAction(actions[index]);
            }
        }
        umgebung_->MdiMenuSetzen(nullptr);
    }
    umgebung_->ToolbarZustandAktualisieren();
}

int DisplayContainer_klasse::AuftragPosten(int code)
{
    auftrag_ = code;
    QPointer<DisplayContainer_klasse> self(this);
    return platform::PostToGuiThread([self] {
        if (self)
            self->AuftragAusfuehren();
    })
               ? 1
               : 0;
}

int DisplayContainer_klasse::AuftragAusfuehren()
{
    if (auftrag_ != 1)
        return 0;
    // Another child activated since the request was posted keeps the focus: taking it here would
    // bring this container back to the front over the one the user or the program just chose.
    if (mdiArea() && mdiArea()->activeSubWindow() != this)
        return 0;
    // The display's form takes the keys: the first widget inside that takes the focus by click
    // and by tab, else the container's own widget.
    QWidget* ziel = widget();
    if (ziel) {
        const QList<QWidget*> innen = ziel->findChildren<QWidget*>();
        for (QWidget* w : innen) {
            if (w->focusPolicy() == Qt::StrongFocus) {
                ziel = w;
                break;
            }
        }
    }
    (ziel ? ziel : this)->setFocus(Qt::OtherFocusReason);
    return 0;
}

void DisplayContainer_klasse::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        // The topic of the kind; without a display the program's help.
        if (Application_class* app = Application_class::Instance())
            app->HilfeAufrufen(this, 1, property(DialogHelp_class::kContextHelpProperty).toInt());
        return;
    }
    QMdiSubWindow::keyPressEvent(e);
}
