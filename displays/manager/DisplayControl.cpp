/*
 * Builds the display window of one kind and passes the container's commands on to it. The
 * constructor makes the window its child and watches it through a guarded pointer; the operations
 * ask for it through Fenster() and do nothing, or answer 0, once it is gone. SetData turns an
 * array of a count and addresses into the block list the window takes, after mapping it when it
 * comes from a host. The scrolled layout exists for the single exam and the list and wheel
 * handling for the series.
 */
#include "displays/manager/DisplayControl.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <vector>

#include "displays/base/DisplayWindow.h"
#include "displays/manager/SeriesListCalls.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "displays/series/SeriesWindow.h"
#include "displays/single/SingleWindow.h"
#include "displays/trend/TrendWindow.h"
#include "visualfield/RawExam.h"

namespace {
const char* Quelle(int art)
{
    switch (art) {
        case 151:
            return "SerControl";
        case 152:
            return "EinControl";
        case 153:
            return "RLControl";
        default:
            return "TrendControl";
    }
}
}  // namespace

DisplayControl_klasse::DisplayControl_klasse(int art, QWidget* parent)
    : QWidget(parent), art_(art), poster_(Quelle(art))
{
    switch (art) {
        case 152: {
            auto* fenster = new EinzelFenster_klasse();
            form_ = fenster;
            fenster_ = fenster;
            break;
        }
        case 153: {
            auto* fenster = new RechtsLinksFenster_klasse();
            form_ = fenster;
            fenster_ = fenster;
            break;
        }
        case 151: {
            auto* fenster = new SerieFenster_klasse();
            form_ = fenster;
            fenster_ = fenster;
            serie_ = fenster;
            break;
        }
        case 154: {
            auto* fenster = new TrendFenster_klasse();
            form_ = fenster;
            fenster_ = fenster;
            break;
        }
        default:
            break;
    }
    // A kind outside 151 to 154 leaves the form null. The watched pointer then stays empty, so
    // later calls find no window.
    if (!form_)
        return;
    // The guarded pointer empties itself when the window is destroyed; form_, fenster_ and serie_
    // are plain pointers and would dangle, so they need its check first.
    widget_ = form_;
    form_->setParent(this);
    form_->Control = this;
    form_->setGeometry(rect());
    form_->ErstesUpdate();
    form_->ToolBarErzeugen();
}

DisplayControl_klasse::~DisplayControl_klasse()
{
    GemapptesFeldFreigeben();
}

void DisplayControl_klasse::GemapptesFeldFreigeben()
{
    // One of the three being set is enough: the handle is stored before mapping, so a mapping that
    // gave no array is still handed back.
    if (gemappt_ || ansicht_ || gemapptesFeld_)
        GFRohdaten_klasse::SpeicherVerwalter().FreePointerArray(ansicht_, gemapptesFeld_);
    gemappt_ = 0;
    ansicht_ = nullptr;
    gemapptesFeld_ = nullptr;
}

bool DisplayControl_klasse::HatFenster() const
{
    return !widget_.isNull();
}

DisplayFenster_klasse* DisplayControl_klasse::Fenster() const
{
    return widget_.isNull() ? nullptr : fenster_;
}

int DisplayControl_klasse::SetData(int host, const intptr_t* feld)
{
    if (!feld)
        return 0;
    // The old mapping goes before the new array is read, so it is lost even when the window then
    // refuses the new exams.
    GemapptesFeldFreigeben();
    const intptr_t* examen = feld;
    if (host) {
        MemoryManager_klasse& speicher = GFRohdaten_klasse::SpeicherVerwalter();
        host_ = host;
        poster_.Host = host;
        poster_.Speicher = &speicher;
        // With a host the argument is a number in pointer form and must not be dereferenced; only
        // the mapped array can be read here.
        gemappt_ = static_cast<int32_t>(reinterpret_cast<intptr_t>(feld));
        gemapptesFeld_ = speicher.AllocPointerArray(host, gemappt_, ansicht_);
        examen = gemapptesFeld_;
    }
    if (!examen)
        return 0;
    // The first element is the count: {2, a, b} gives capacity 2 and the blocks a and b. The
    // poster gets the capacity even if no window takes the exams.
    kapazitaet_ = static_cast<int>(examen[0]);
    poster_.Kapazitaet = kapazitaet_;
    DisplayFenster_klasse* fenster = Fenster();
    if (!fenster)
        return 0;
    std::vector<const GFRohBlock*> blocks;
    for (int i = 1; i <= kapazitaet_; ++i)
        blocks.push_back(reinterpret_cast<const GFRohBlock*>(examen[i]));
    // The window reports success as 0, while this method reports it as 1.
    if (fenster->SetData(blocks) != 0)
        return 0;
    fenster->DatenGesetzt = 1;
    return 1;
}

void DisplayControl_klasse::Show()
{
    // The cast has Show looked up in CommonFormView_class, so a function of the same name in the
    // derived class cannot hide it.
    if (DisplayFenster_klasse* fenster = Fenster())
        static_cast<CommonFormView_class*>(fenster)->Show();
}

void DisplayControl_klasse::Hide()
{
    if (DisplayFenster_klasse* fenster = Fenster())
        static_cast<CommonFormView_class*>(fenster)->Hide();
}

int DisplayControl_klasse::Close()
{
    DisplayFenster_klasse* fenster = Fenster();
    return fenster ? static_cast<CommonFormView_class*>(fenster)->Close() : 0;
}

void DisplayControl_klasse::Update()
{
    if (DisplayFenster_klasse* fenster = Fenster()) {
        fenster->AktualisierenFlag = 1;
        fenster->AusgabeObjekteListeAktualisieren(-1);
    }
}

void DisplayControl_klasse::SetToolBarButton(int id)
{
    if (DisplayFenster_klasse* fenster = Fenster())
        fenster->SetToolBarButton(id);
}

int DisplayControl_klasse::CheckToolBarButton(int id)
{
    DisplayFenster_klasse* fenster = Fenster();
    return fenster && fenster->CheckToolBarButton(id) ? 1 : 0;
}

void DisplayControl_klasse::Zoom(int massStab)
{
    if (DisplayFenster_klasse* fenster = Fenster())
        fenster->Zoom(0, static_cast<int16_t>(massStab));
}

int DisplayControl_klasse::Print(int automatisch)
{
    DisplayFenster_klasse* fenster = Fenster();
    if (!fenster)
        return 0;
    if (art_ == 152)
        if (auto* einzel = dynamic_cast<EinzelFenster_klasse*>(form_))
            return einzel->Print(automatisch ? 1 : 0);
    return fenster->Print();
}

void DisplayControl_klasse::Resize(int x, int y, int breite, int hoehe)
{
    // The container lays the control out inside its frame; the display window fills it, the
    // single exam's at least at its legible height, scrolled by a bar of its own.
    if (widget_.isNull())
        return;
    // At a height of 300 the bar runs from 0 to 100 and the window keeps 400. At value 100 its top
    // lies at y - 100, so its bottom edge meets the control's.
    if (art_ == 152 && hoehe < kLesbareHoehe) {
        if (!rollbalken_) {
            rollbalken_ = new QScrollBar(Qt::Vertical, this);
            connect(rollbalken_, &QScrollBar::valueChanged, this,
                    [this] { Resize(0, 0, width(), height()); });
        }
        const int balken = rollbalken_->sizeHint().width();
        rollbalken_->setGeometry(x + breite - balken, y, balken, hoehe);
        // A smaller range can clamp the value, which emits valueChanged and runs Resize again from
        // inside; the window's position is therefore taken from value() only afterwards.
        rollbalken_->setRange(0, kLesbareHoehe - hoehe);
        rollbalken_->setPageStep(hoehe);
        rollbalken_->setSingleStep(20);
        rollbalken_->show();
        rollbalken_->raise();
        widget_->setGeometry(x, y - rollbalken_->value(), breite - balken, kLesbareHoehe);
    } else {
        if (rollbalken_) {
            rollbalken_->hide();
            // Back to the top, so that a control that becomes low again starts unscrolled.
            rollbalken_->setValue(0);
        }
        widget_->setGeometry(x, y, breite, hoehe);
    }
    // Raising the window puts it above its siblings, so a visible bar has to be raised again after
    // it.
    widget_->raise();
    widget_->show();
    if (rollbalken_ && rollbalken_->isVisible())
        rollbalken_->raise();
}

void DisplayControl_klasse::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Resize(0, 0, width(), height());
}

void DisplayControl_klasse::PostApplicationEvent(const displays::ApplicationEvent& ereignis)
{
    poster_.Post(ereignis);
}

void DisplayControl_klasse::TasteGedrueckt(const TastenEreignis& taste)
{
    DisplayFenster_klasse* fenster = Fenster();
    if (!fenster || taste.key == 16 || taste.key == 17)
        return;
    static_cast<CommonFormView_class*>(fenster)->TasteGedrueckt(taste);
}

int DisplayControl_klasse::SetCursor(int schluessel)
{
    if (!Fenster() || !serie_ || !serie_->ListBox())
        return 0;
    return serienliste::EintragSelektieren(serie_->ListBox(), schluessel);
}

void DisplayControl_klasse::AusgabeRichtung(int modus)
{
    if (!Fenster() || !serie_ || !serie_->ListBox())
        return;
    serie_->ListenModusSetzen(modus);
    serie_->update();
}

int DisplayControl_klasse::MausradVerarbeiten(unsigned tastenZustand, short delta, QPoint schirm)
{
    if (!Fenster() || !serie_ || !serie_->ListBox())
        return 0;
    return serienliste::MausradAnListe(serie_->ListBox(), tastenZustand, delta, schirm);
}

void DisplayControl_klasse::wheelEvent(QWheelEvent* e)
{
    // Only the single exam ever gets a bar, so this branch never takes a turn from the series
    // list.
    if (QScrollBar* balken = Rollbalken()) {
        QCoreApplication::sendEvent(balken, e);
        return;
    }
    if (!serie_) {
        QWidget::wheelEvent(e);
        return;
    }
    // The bits add up: Ctrl with the left button held gives 0x08 + 0x01 = 0x09.
    unsigned zustand = 0;
    const Qt::MouseButtons knoepfe = e->buttons();
    const Qt::KeyboardModifiers tasten = e->modifiers();
    if (knoepfe & Qt::LeftButton)
        zustand |= 0x01;
    if (knoepfe & Qt::RightButton)
        zustand |= 0x02;
    if (tasten & Qt::ShiftModifier)
        zustand |= 0x04;
    if (tasten & Qt::ControlModifier)
        zustand |= 0x08;
    if (knoepfe & Qt::MiddleButton)
        zustand |= 0x10;
    const int ergebnis =
        MausradVerarbeiten(zustand, static_cast<short>(e->angleDelta().y()), e->globalPosition().toPoint());
    // A result of 0 leaves the event unaccepted, and Qt offers it to the parent widget.
    e->setAccepted(ergebnis != 0);
}
