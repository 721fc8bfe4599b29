/*
 * Builds the widget side of a display window and feeds its input to the display's handlers. A
 * derived constructor runs setupUi first and then Binden, which collects picture windows and
 * buttons by control id and fills the pop-up menu. ErstesUpdate then reads the design rectangles,
 * and only afterwards do resizes reach LayoutBerechnen; ToolBarErzeugen relies on those rectangles
 * too. Mouse events on a picture pass through eventFilter into the form's own handlers, so press
 * and release share one coordinate system, with LinksStart and RechtsStart holding the press point
 * in between. Keys are translated to virtual-key codes and given to Control.
 */
#include "displays/base/ModuleForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolButton>
#include <array>
#include <cstring>

#include "core/StringClass.h"
#include "displays/base/PictureWindow.h"
#include "displays/base/PressedButtonStyle.h"
#include "platform/ByteOrder.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/FormTexts.h"
#include "ui/WindowCall.h"
#include "ui/WindowSupport.h"
#include "ui/WindowUtilities.h"
#include "ui_RightLeftForm.h"
#include "ui_SingleForm.h"

namespace {

// The icons of the 3-D buttons in the language bundle: 230 (tilt +) 248, 231 (tilt -) 247,
// 233 (turn +) 252, 232 (turn -) 250, 234 (reset) 253.
int KnopfIcon(int id)
{
    switch (id) {
        case 230:
            return 248;
        case 231:
            return 247;
        case 232:
            return 250;
        case 233:
            return 252;
        default:
            return 253;
    }
}

// A caption for a 3-D button when the bundle lacks its icon.
const char* KnopfText(int id)
{
    // The captions are UTF-8 bytes, so the caller has to convert them with QString::fromUtf8, as
    // ErstesUpdate does.
    switch (id) {
        case 230:
            return "\xe2\x96\xbc";
        case 231:
            return "\xe2\x96\xb2";
        case 232:
            return "\xe2\x97\x80";
        case 233:
            return "\xe2\x96\xb6";
        default:
            return "\xe2\x97\x8f";
    }
}

// Returns the part of a language text after its first line break: "A\nB" gives "B", and a text
// without a break comes back whole. ToolBarErzeugen takes the other half, "A", for its buttons.
QString Text(int id)
{
    String_class text;
    text.LoadText(id);
    QString t = WindowText(text);
    const int umbruch = t.indexOf('\n');
    return umbruch >= 0 ? t.mid(umbruch + 1) : t;
}

// x, y, cx, cy of a form header (offset 10) or a control header (offset 8) in pixels.
Rechteck_klasse AusKopf(const uint8_t* kopf, int offset)
{
    // Reads four signed 16-bit values, eight bytes from offset on. With offset 10 that reaches
    // byte 17, which is why the callers' buffers hold 18 bytes. Width and height become edges: x
    // 10 and cx 200 give Links 10 and Rechts 210. Berechnen has to follow once the edges are set.
    Rechteck_klasse r;
    r.Links = platform::LiesI16(kopf, offset);
    r.Oben = platform::LiesI16(kopf, offset + 2);
    r.Rechts = r.Links + platform::LiesI16(kopf, offset + 4);
    r.Unten = r.Oben + platform::LiesI16(kopf, offset + 6);
    r.Berechnen();
    return r;
}

}  // namespace

TastenEreignis TastenEreignisAusQt(const QKeyEvent& e)
{
    TastenEreignis t;
    t.shift = e.modifiers() & Qt::ShiftModifier ? 1 : 0;
    t.ctrl = e.modifiers() & Qt::ControlModifier ? 1 : 0;
    t.alt = e.modifiers() & Qt::AltModifier ? 1 : 0;
    // A count below 1 is raised to 1, so a handler that repeats its step by this number acts at
    // least once.
    t.repeat = static_cast<int16_t>(e.count() > 0 ? e.count() : 1);
    // The key flags' low seven bits are those of the scan code (the X keycode less 8).
    const quint32 scan = e.nativeScanCode();
    // Keycode 38 gives 30. Codes of 8 or less would wrap around in the unsigned subtraction, so
    // they give 0.
    t.flags = static_cast<int16_t>(scan > 8 ? (scan - 8) & 0x7F : 0);
    const bool pad = e.modifiers() & Qt::KeypadModifier;
    const int k = e.key();
    // The keypad modifier picks the code range: 5 on the number row gives 0x35, 5 on the pad 0x65.
    // Letters, function keys and arrows ignore the modifier.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        t.key = static_cast<uint8_t>((pad ? 0x60 : 0x30) + (k - Qt::Key_0));
    else if (k >= Qt::Key_A && k <= Qt::Key_Z)
        t.key = static_cast<uint8_t>(0x41 + (k - Qt::Key_A));
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        t.key = static_cast<uint8_t>(0x70 + (k - Qt::Key_F1));
    else if (k == Qt::Key_Left)
        t.key = 0x25;
    else if (k == Qt::Key_Up)
        t.key = 0x26;
    else if (k == Qt::Key_Right)
        t.key = 0x27;
    else if (k == Qt::Key_Down)
        t.key = 0x28;
    else if (k == Qt::Key_Plus)
        t.key = pad ? 0x6B : 0xBB;
    else if (k == Qt::Key_Equal)  // the plus key without Shift
        t.key = 0xBB;
    else if (k == Qt::Key_Minus)
        t.key = pad ? 0x6D : 0xBD;
    else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        t.key = 0x0D;
    // A key that matches no branch leaves t.key as TastenEreignis set it up; keyPressEvent hands
    // on only a nonzero key.
    return t;
}

const std::vector<int>& ToolBarBefehle(int toolBarId)
{
    // Order matters here: ToolBarErzeugen pairs the nonzero entries with the pictures of the strip
    // one by one. In this table 50183 stands at index 12, but one separator comes before it, so it
    // takes picture 11. Inserting or removing a command shifts the pictures of all commands after
    // it.
    static const std::vector<int> kTrend = {50014, 50013, 50029, 50021, 50009, 50002, 50015, 50016, 50017,
                                            50023, 50027, 0,     50183, 50189, 0,     50181, 50186, 50187,
                                            0,     50180, 50184, 50185, 4410,  0,     57670, 40001};
    static const std::vector<int> kEinzel = {50000, 50001, 50005, 50020, 50007, 50028, 50031, 0,
                                             50183, 50188, 50189, 0,     50181, 50186, 50187, 0,
                                             50180, 4410,  32836, 32837, 0,     57670, 40001};
    static const std::vector<int> kRechtsLinks = {50000, 50001, 50005, 50020, 50007, 50006, 50018, 50024,
                                                  50025, 50026, 0,     50183, 50188, 50189, 0,     50181,
                                                  50186, 50187, 0,     50180, 4410,  0,     57670, 40001};
    static const std::vector<int> kSerie = {50008, 50001, 50000, 50006, 50005, 50020, 50018, 50011, 50010,
                                            0,     50183, 50188, 50189, 0,     50181, 50186, 50187, 0,
                                            50180, 4410,  32835, 32836, 32837, 0,     57670, 40001};
    // Static like the others because the function returns a reference. An unknown tool-bar id gets
    // this empty list and so a bar without buttons.
    static const std::vector<int> kKeine;
    if (toolBarId == 228)
        return kEinzel;
    if (toolBarId == 200)
        return kRechtsLinks;
    if (toolBarId == 227)
        return kSerie;
    if (toolBarId == 205)
        return kTrend;
    return kKeine;
}

QString PopupMenuText(int id)
{
    return Text(id);
}

// --- ModulForm_class --------------------------------------------------------------------------

ModulForm_class::ModulForm_class(int templateId, int toolBarId)
    : templateId_(templateId), toolBarId_(toolBarId)
{
    Fenster = this;
    popup_ = new QMenu(this);
    toolBar_ = new ToolBar_class(this);
    toolBar_->setObjectName("toolbar");
    toolBar_->hide();
    // The command id travels in the action's data. An item added without setData would arrive here
    // as command 0.
    QObject::connect(popup_, &QMenu::triggered, this, [this](QAction* a) {
        // The menu's signal does not come through event() of this form, so the handler needs its
        // own window call.
        const WindowCall_class aufruf(this);
        MenuBefehl(a->data().toInt());
    });
    // Template 161 gives 0x200A1.
    setProperty("contextHelpId", 0x20000 + templateId);
    setFocusPolicy(Qt::StrongFocus);
}

ModulForm_class::~ModulForm_class()
{
    // Set before the QWidget destructor deletes the child widgets.
    Schliessend = 1;
}

// Needs the child widgets, so setupUi must have run. The outer loop follows the id list and not
// the widget tree, which makes the order of bildIds the hit-test order. An id without a widget is
// skipped, and the lookups by id then return null.
void ModulForm_class::Binden(const std::vector<int>& bildIds, const std::vector<int>& knopfIds)
{
    for (int id : bildIds)
        for (BildFenster_klasse* bild : findChildren<BildFenster_klasse*>())
            if (bild->property(kControlIdProperty).toInt() == id) {
                bild->SetControlId(id);
                bilder_.push_back(bild);
                // From here on the picture's mouse presses, releases and double clicks end up in
                // eventFilter of the form.
                bild->installEventFilter(this);
            }
    for (int id : knopfIds)
        for (Button_class* knopf : findChildren<Button_class*>())
            if (knopf->property(kControlIdProperty).toInt() == id)
                knoepfe_.push_back(knopf);
    ApplyFormTexts(this);
    // A virtual call during construction reaches the override of the class whose constructor is
    // running, not that of a class derived further. Binden must therefore be called from the
    // constructor of the class that supplies the menu items.
    PopupMenuFuellen(popup_);
}

BildFenster_klasse* ModulForm_class::BildFensterMitId(int controlId) const
{
    for (BildFenster_klasse* bild : bilder_)
        if (bild->ControlId() == controlId)
            return bild;
    return nullptr;
}

Button_class* ModulForm_class::KnopfMitId(int controlId) const
{
    for (Button_class* knopf : knoepfe_)
        if (knopf->property(kControlIdProperty).toInt() == controlId)
            return knopf;
    return nullptr;
}

void ModulForm_class::DreiDKnoepfeZeigen(bool sichtbar)
{
    for (Button_class* knopf : knoepfe_)
        knopf->setVisible(sichtbar);
}

void ModulForm_class::DreiDKnoepfeAnordnen(const QRect& bild)
{
    // Buttons 230 and 234 are required because their sizes enter the positions; 230 stands for the
    // size of 231, 232 and 233 as well. For a 400 by 300 picture at the origin and 16 by 16
    // buttons, 231 goes to (382, 143), 230 to (382, 158), 232 to (193, 282), 233 to (208, 282) and
    // 234 to (382, 282). The +1 makes the two buttons of a pair overlap by one pixel.
    Button_class* k230 = KnopfMitId(230);
    Button_class* k234 = KnopfMitId(234);
    if (!k230 || !k234)
        return;
    const int x = bild.x(), y = bild.y(), w = bild.width(), h = bild.height();
    const int bw = k230->width(), bh = k230->height();
    auto setzen = [this](int id, int px, int py) {
        if (Button_class* knopf = KnopfMitId(id))
            knopf->move(px, py);
    };
    setzen(231, x + w - bw - 2, y + h / 2 - bh / 2 + 1);
    setzen(230, x + w - bw - 2, y + h / 2 + bh / 2);
    setzen(232, x + w / 2 - bw / 2 + 1, y + h - bh - 2);
    setzen(233, x + w / 2 + bw / 2, y + h - bh - 2);
    setzen(234, x + w - k234->width() - 2, y + h - k234->height() - 2);
}

int ModulForm_class::DreiDEckeBreite() const
{
    // Six pixels more than the button, which itself sits 2 pixels from the picture's edge; 0 when
    // there is no button to keep clear of.
    const Button_class* k234 = KnopfMitId(234);
    return k234 ? k234->width() + 6 : 0;
}

void ModulForm_class::ErstesUpdate()
{
    if (Initialisiert)
        return;
    for (Button_class* knopf : knoepfe_) {
        const int id = knopf->property(kControlIdProperty).toInt();
        // The empty fallback icon makes a missing picture show up as null, which selects the text
        // caption instead.
        const QIcon icon = BundleIcon(KnopfIcon(id), QIcon());
        if (icon.isNull()) {
            knopf->setText(QString::fromUtf8(KnopfText(id)));
            continue;
        }
        knopf->setText(QString());
        knopf->setIcon(icon);
        knopf->setIconSize(QSize(10, 10));
    }
    // hatBildRechteck_ is both flag and control id: nonzero names the control whose rectangle is
    // the picture area, 0 means there is none. The rectangles are read before
    // FensterRechteckeHolen so that it finds them filled.
    FormRechteckeLesen(hatBildRechteck_);
    FensterRechteckeHolen();
    // Set last, because resizeEvent takes it as the sign that the rectangles are there and the
    // layout may be computed.
    Initialisiert = 1;
}

void ModulForm_class::FormRechteckeLesen(int bildFlaecheId)
{
    // One buffer serves all three reads. If the form's template can't be read, the rectangles keep
    // their previous values; the same holds for a single control that is not found.
    uint8_t kopf[18] = {};
    if (!DialogVorlageLesen(templateId_, kopf))
        return;
    formRechteck_ = AusKopf(kopf, 10);
    if (bildFlaecheId && DialogElementVorlageLesen(templateId_, bildFlaecheId, kopf))
        bildRechteck_ = AusKopf(kopf, 8);
    if (DialogElementVorlageLesen(templateId_, 217, kopf)) {
        // Position and width come from control 217, but its bottom edge is replaced by the fixed
        // strip height. Berechnen runs again because an edge has changed after AusKopf.
        toolBarRechteck_ = AusKopf(kopf, 8);
        toolBarRechteck_.Unten = kToolBarHoehe;
        toolBarRechteck_.Berechnen();
    }
}

Rechteck_klasse* ModulForm_class::BildRechteck()
{
    // Callers must expect null: a form with two halves has no single picture area and offers
    // TeilRechteck instead.
    return hatBildRechteck_ ? &bildRechteck_ : nullptr;
}

void ModulForm_class::ToolBarErzeugen()
{
    // A bar that already has actions is left alone, so a repeated call adds no second set of
    // buttons.
    if (!toolBar_->actions().isEmpty())
        return;
    // The strip holds one picture a button, the separators take none.
    const std::vector<QIcon> bilder = BundleToolBarPictures(toolBarId_);
    std::size_t bild = 0;
    for (int id : ToolBarBefehle(toolBarId_)) {
        if (id == 0) {
            toolBar_->AddButton(0);
            continue;
        }
        // When the strip has fewer pictures than the bar has commands, the remaining buttons are
        // still added, with an empty icon.
        const QIcon icon = bild < bilder.size() ? bilder[bild] : QIcon();
        ++bild;
        const int textId = KnopfTextId(id);
        if (textId != id)
            toolBar_->SetTextId(id, textId);
        String_class text;
        text.LoadText(textId);
        QString beschriftung = WindowText(text);
        // The button's label is the text before the line break, the part that Text drops.
        const int umbruch = beschriftung.indexOf('\n');
        if (umbruch >= 0)
            beschriftung = beschriftung.left(umbruch);
        toolBar_->AddButton(id, icon, String_class(TextOfWindow(beschriftung)));
    }
    if (!bilder.empty())
        toolBar_->setIconSize(QSize(16, 15));  // the strip's pictures at their own size
    // The button of the current choice stands pressed (and takes no click) drawn in full colour.
    for (QToolButton* knopf : toolBar_->findChildren<QToolButton*>())
        knopf->setStyle(GedrueckterKnopfStil::Instanz());
    toolBar_->EnableToolTips(1);
    toolBar_->setGeometry(toolBarRechteck_.Links, toolBarRechteck_.Oben, width(), kToolBarHoehe);
    toolBar_->show();
}

void ModulForm_class::PopupMenuFuellen(QMenu*) {}

ScrollBar_class* ModulForm_class::BalkenMitId(int controlId) const
{
    // Scroll bars are not collected by Binden, so each call searches the child widgets.
    for (ScrollBar_class* b : findChildren<ScrollBar_class*>())
        if (b->property(kControlIdProperty).toInt() == controlId)
            return b;
    return nullptr;
}

void ModulForm_class::ListenRechtsKlick(QWidget* liste, QEvent* e)
{
    // The event type is checked before the cast; for other events m stays null and the function
    // returns without doing anything.
    auto* m = e->type() == QEvent::MouseButtonRelease ? static_cast<QMouseEvent*>(e) : nullptr;
    if (!liste || !m || m->button() != Qt::RightButton)
        return;
    const WindowCall_class aufruf(this);
    MausEreignis r;
    r.right = 1;
    r.clicks = 1;
    r.end = liste->mapTo(this, m->position().toPoint());
    // Start and end are the same point, in form coordinates, so the display sees a click without a
    // drag. The event itself is not consumed.
    r.start = r.end;
    r.startScreen = mapToGlobal(r.start);
    r.endScreen = r.startScreen;
    MausKlick(r);
}

BildFenster_klasse* ModulForm_class::BildFensterAnPunkt(QPoint punkt) const
{
    // Hidden pictures are passed over, and where visible ones overlap the first one bound wins.
    // geometry() is relative to the parent widget, so the comparison holds for pictures placed
    // directly on the form.
    for (BildFenster_klasse* bild : bilder_)
        if (bild->isVisible() && bild->geometry().contains(punkt))
            return bild;
    return nullptr;
}

void ModulForm_class::BildFensterNeuZeichnen(int controlId)
{
    for (BildFenster_klasse* bild : bilder_)
        if (bild->ControlId() == controlId) {
            // The drawing runs at once, while update() only schedules the repaint. The new content
            // must therefore be ready first.
            BildFensterZeichnen(bild);
            bild->update();
        }
}

void ModulForm_class::PostApplicationEvent(const displays::ApplicationEvent& ereignis)
{
    if (Control)
        Control->PostApplicationEvent(ereignis);
}

bool ModulForm_class::event(QEvent* e)
{
    // Covers the handlers that Qt reaches through event(). Code entered another way, such as the
    // menu signal, eventFilter or ListenRechtsKlick, opens its own call.
    const WindowCall_class aufruf(this);
    return QWidget::event(e);
}

void ModulForm_class::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!Initialisiert)
        return;
    // The strip follows the form's width; its height stays that of the rectangle.
    if (toolBar_)
        toolBar_->setGeometry(toolBarRechteck_.Links, toolBarRechteck_.Oben, width(),
                              toolBarRechteck_.Unten - toolBarRechteck_.Oben);
    LayoutBerechnen();
}

void ModulForm_class::closeEvent(QCloseEvent* e)
{
    Schliessend = 1;
    // Close() decides: nonzero hides the form and accepts the event, 0 keeps the window open.
    // Schliessend is 1 only while it is being asked, so a refused close leaves the form in its
    // normal state.
    const int schliessen = Close();
    Schliessend = 0;
    if (schliessen) {
        hide();
        e->accept();
    } else {
        e->ignore();
    }
}

void ModulForm_class::paintEvent(QPaintEvent* e)
{
    // Nothing is drawn until data has been set; afterwards only the exposed rectangle is passed
    // on.
    if (DatenGesetzt)
        FormZeichnen(e->rect());
}

MausEreignis ModulForm_class::Ereignis(QPoint start, QPoint ende, Qt::KeyboardModifiers modifiers) const
{
    // Fills in modifiers and both points, in form and screen coordinates. The caller adds the
    // button and the click count.
    MausEreignis m;
    m.shift = modifiers & Qt::ShiftModifier ? 1 : 0;
    m.ctrl = modifiers & Qt::ControlModifier ? 1 : 0;
    m.alt = modifiers & Qt::AltModifier ? 1 : 0;
    m.start = start;
    m.startScreen = mapToGlobal(start);
    m.end = ende;
    m.endScreen = mapToGlobal(ende);
    return m;
}

void ModulForm_class::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // The control may name another widget for the focus; without a control or such a widget
        // the form takes it.
        if (Control && Control->FokusFenster())
            Control->FokusFenster()->setFocus();
        else
            setFocus();
        LinksStart = p;
    } else if (e->button() == Qt::RightButton) {
        RechtsStart = p;
    }
    e->accept();
}

void ModulForm_class::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        MausEreignis m = Ereignis(LinksStart, p, e->modifiers());
        m.left = 1;
        m.clicks = 1;
        BildFenster_klasse* oben = BildFensterAnPunkt(p);
        BildFenster_klasse* unten = BildFensterAnPunkt(LinksStart);
        // Cleared only after both pictures have been looked up, and before any handler runs. The
        // release that Qt sends after a double click therefore starts from (0, 0), because
        // mouseDoubleClickEvent stores no press point.
        LinksStart = QPoint();
        if (oben && unten && oben == unten)
            oben->MausKlick(m);
        else if (oben && unten)
            MausKlick(m);
    } else if (e->button() == Qt::RightButton) {
        MausEreignis m = Ereignis(RechtsStart, p, e->modifiers());
        m.right = 1;
        m.clicks = 1;
        BildFenster_klasse* oben = BildFensterAnPunkt(p);
        BildFenster_klasse* unten = BildFensterAnPunkt(RechtsStart);
        RechtsStart = QPoint();
        if (!oben || !unten)
            MausKlick(m);
        else if (oben == unten)
            oben->MausKlick(m);
    }
    e->accept();
}

void ModulForm_class::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    // A double click has no drag, so one point serves as start and end.
    MausEreignis m = Ereignis(p, p, e->modifiers());
    m.left = 1;
    m.clicks = 2;
    if (BildFenster_klasse* bild = BildFensterAnPunkt(p))
        bild->MausKlick(m);
    else
        MausKlick(m);
    e->accept();
}

void ModulForm_class::keyPressEvent(QKeyEvent* e)
{
    const TastenEreignis t = TastenEreignisAusQt(*e);
    if (Control && t.key) {
        const WindowCall_class aufruf(this);
        Control->TasteGedrueckt(t);
        // The key may have ended the window. Besteht() is asked before anything else of this
        // object is used, and the base class call is then left out.
        if (!aufruf.Besteht())
            return;
    }
    QWidget::keyPressEvent(e);
}

bool ModulForm_class::eventFilter(QObject* watched, QEvent* e)
{
    // Mouse events on a picture window are the form's, in its own coordinates.
    const QEvent::Type t = e->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
        t == QEvent::MouseButtonDblClick) {
        const WindowCall_class aufruf(this);
        auto* bild = static_cast<QWidget*>(watched);
        auto* m = static_cast<QMouseEvent*>(e);
        // The handlers expect form coordinates: a click at (10, 20) in a picture placed at (100,
        // 50) becomes (110, 70). The global position needs no change.
        QMouseEvent umgesetzt(t, bild->mapTo(this, m->position().toPoint()), m->globalPosition(), m->button(),
                              m->buttons(), m->modifiers());
        if (t == QEvent::MouseButtonPress)
            mousePressEvent(&umgesetzt);
        else if (t == QEvent::MouseButtonRelease)
            mouseReleaseEvent(&umgesetzt);
        else
            mouseDoubleClickEvent(&umgesetzt);
        // Stops the event here, so the picture widget does not handle the same click a second
        // time.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// --- The kinds --------------------------------------------------------------------------------

EinzelModulForm_class::EinzelModulForm_class() : ModulForm_class(161, 228)
{
    // The static initialiser registers the form once per process, however many windows are opened.
    static const bool registriert = [] {
        RegisterDialogForm<Ui::SingleForm>(161);
        return true;
    }();
    (void)registriert;
    Ui::SingleForm form;
    form.setupUi(this);
    // Names control 205 as the picture area; ErstesUpdate reads its rectangle later.
    hatBildRechteck_ = 205;
    Binden({202, 203, 207, 201, 206, 208, 204}, {230, 231, 233, 232, 234});
}

void EinzelModulForm_class::PopupMenuFuellen(QMenu* menu)
{
    for (int id : {50000, 50001, 50005, 50020, 50007, 50006, 50010, 50011, 50018, 50028, 50031}) {
        QAction* a = menu->addAction(Text(id));
        // The menu handler set up in the base constructor reads the command id back from here.
        a->setData(id);
    }
}

RechtsLinksModulForm_class::RechtsLinksModulForm_class() : ModulForm_class(162, 200)
{
    static const bool registriert = [] {
        RegisterDialogForm<Ui::RightLeftForm>(162);
        return true;
    }();
    (void)registriert;
    Ui::RightLeftForm form;
    form.setupUi(this);
    hatBildRechteck_ = 0;
    Binden({204, 201, 205, 206, 202, 203}, {230, 231, 233, 232, 234});
    // The two halves are read already during construction and not in ErstesUpdate. A control that
    // is not found leaves its rectangle as it was default constructed.
    uint8_t kopf[18] = {};
    if (DialogElementVorlageLesen(162, 211, kopf))
        links211_ = AusKopf(kopf, 8);
    if (DialogElementVorlageLesen(162, 208, kopf))
        rechts208_ = AusKopf(kopf, 8);
}

Rechteck_klasse* RechtsLinksModulForm_class::TeilRechteck(int controlId)
{
    // Any id other than 211 gives the right half; there is no null result.
    return controlId == 211 ? &links211_ : &rechts208_;
}

void RechtsLinksModulForm_class::PopupMenuFuellen(QMenu* menu)
{
    // Only what the window shows: the empty probability maps (50019) compute nothing here.
    for (int id : {50000, 50001, 50005, 50006, 50018, 50024, 50025, 50026}) {
        QAction* a = menu->addAction(Text(id));
        a->setData(id);
    }
}
