#include "displays/series/SeriesForm.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "core/StringClass.h"
#include "displays/series/SeriesList.h"
#include "platform/ByteOrder.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/FormTexts.h"
#include "ui/WindowUtilities.h"

namespace {

constexpr int kVorlage = 160;

// The control's rectangle from its item header (x, y, cx, cy at offset 8).
bool ElementRechteck(int controlId, int& links, int& oben, int& rechts, int& unten)
{
    uint8_t kopf[18] = {};
    if (!DialogElementVorlageLesen(kVorlage, controlId, kopf))
        return false;
    links = platform::LiesI16(kopf, 8);
    oben = platform::LiesI16(kopf, 10);
    rechts = links + platform::LiesI16(kopf, 12);
    unten = oben + platform::LiesI16(kopf, 14);
    return true;
}

}  // namespace

SerieModulForm_class::SerieModulForm_class() : ModulForm_class(kVorlage, 227)
{
    liste_ = serienliste::FormAufbauen(this);
    if (QWidget* fenster = serienliste::Fenster(liste_))
        fenster->installEventFilter(this);
    balken203_ = BalkenMitId(203);
    balken202_ = BalkenMitId(202);
    hatBildRechteck_ = 201;
    Binden({}, {});

    uint8_t kopf[18] = {};
    if (DialogVorlageLesen(kVorlage, kopf)) {
        const int rechts = platform::LiesI16(kopf, 10) + platform::LiesI16(kopf, 14);
        const int unten = platform::LiesI16(kopf, 12) + platform::LiesI16(kopf, 16);
        int l = 0, o = 0, r = 0, u = 0;
        if (ElementRechteck(202, l, o, r, u))
            rechterStreifen_ = rechts - l;
        if (ElementRechteck(203, l, o, r, u))
            untererStreifen_ = unten - u;
    }
    // The tool bar lies in a strip across the top of the client area.
    toolBarRechteck_.Links = 0;
    toolBarRechteck_.Oben = 0;
    toolBarRechteck_.Rechts = width();
    toolBarRechteck_.Unten = kToolBarHoehe;
    toolBarRechteck_.Berechnen();

    streifen_ = new QScrollArea(this);
    streifen_->setFrameShape(QFrame::NoFrame);
    streifen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    streifen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    streifen_->setFocusPolicy(Qt::NoFocus);
    ToolBar_class* bar = ToolBar();
    streifen_->setWidget(bar);
    bar->hide();  // shown once its buttons are there
}

int SerieModulForm_class::ToolBarStreifenSetzen()
{
    ToolBar_class* bar = ToolBar();
    const int hoehe = toolBarRechteck_.Unten - toolBarRechteck_.Oben;
    const int ganz = bar->sizeHint().width();
    const bool rollen = ganz > width();
    const int balken = rollen ? streifen_->horizontalScrollBar()->sizeHint().height() : 0;
    streifen_->setHorizontalScrollBarPolicy(rollen ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    bar->resize(std::max(ganz, width()), hoehe);
    streifen_->setGeometry(toolBarRechteck_.Links, toolBarRechteck_.Oben, width(), hoehe + balken);
    bar->move(-streifen_->horizontalScrollBar()->value(), 0);
    return bar->isVisibleTo(this) ? hoehe + balken : 0;
}

ScrollBar_class* SerieModulForm_class::ScrollBar(int which)
{
    if (which == 1)
        return balken203_;
    if (which == 2)
        return balken202_;
    return nullptr;
}

int SerieModulForm_class::KnopfTextId(int befehl) const
{
    // The exam data, the deviations and the absolute values as numbers, the grey scales of the
    // absolute values and of the deviations.
    switch (befehl) {
        case 50008:
            return 50190;  // text id
        case 50001:
            return 50191;  // text id
        case 50000:
            return 50192;  // text id
        case 50006:
            return 50193;  // text id
        case 50005:
            return 50194;  // text id
        default:
            return befehl;
    }
}

void SerieModulForm_class::PopupMenuFuellen(QMenu* menu)
{
    for (int id : {50000, 50001, 50018, 50006, 50005, 50020, 50011, 50010, 50008}) {
        QAction* a = menu->addAction(PopupMenuText(id));
        a->setData(id);
    }
}

void SerieModulForm_class::mouseReleaseEvent(QMouseEvent* e)
{
    // Presses and releases inside the list box are the box's own; what reaches the form was
    // released outside it.
    const QPoint p = e->position().toPoint();
    MausEreignis m;
    m.shift = e->modifiers() & Qt::ShiftModifier ? 1 : 0;
    m.ctrl = e->modifiers() & Qt::ControlModifier ? 1 : 0;
    m.clicks = 1;
    if (e->button() == Qt::LeftButton) {
        m.left = 1;
        m.start = LinksStart;
        LinksStart = QPoint();
    } else if (e->button() == Qt::RightButton) {
        m.right = 1;
        m.start = RechtsStart;
        RechtsStart = QPoint();
    } else {
        return;
    }
    m.end = p;
    m.startScreen = mapToGlobal(m.start);
    m.endScreen = mapToGlobal(p);
    MausKlick(m);
    e->accept();
}

bool SerieModulForm_class::eventFilter(QObject* watched, QEvent* e)
{
    // The list box keeps its own clicks; a right button released on it also opens the display's
    // pop-up menu.
    if (watched == serienliste::Fenster(liste_)) {
        ListenRechtsKlick(serienliste::Fenster(liste_), e);
        return false;
    }
    return ModulForm_class::eventFilter(watched, e);
}

void SerieModulForm_class::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
}
