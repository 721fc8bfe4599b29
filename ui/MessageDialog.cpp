#include "ui/MessageDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/NoticeCause.h"
#include "core/NoticeText.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "core/Timer.h"
#include "platform/Beep.h"
#include "platform/GuiThread.h"
#include "ui/CaptureHolder.h"
#include "ui/DialogHelp.h"
#include "ui/DialogRun.h"
#include "ui/FormTexts.h"
#include "ui/ResourceManager.h"
#include "ui/WindowSupport.h"
#include "ui_MessageDialog.h"

namespace {
// Language texts of the titles, the button captions and the report question.
constexpr int kTextOk = 501;
constexpr int kTextButton2 = 502;
constexpr int kTextButton3 = 503;
constexpr int kTextYes = 506;
constexpr int kTextNo = 507;

// A notice fits the screen whatever its text holds (a name another account chose, a long list):
// at most kZeilen lines of at most kZeichen characters are shown, a longer one cut ("...").
constexpr std::size_t kZeilen = 40;
constexpr std::size_t kZeichen = 1200;

std::string AufDemSchirm(const std::string& text)
{
    std::string gezeigt;
    std::size_t zeilen = 0;
    for (std::size_t anfang = 0; anfang <= text.size();) {
        std::size_t ende = text.find('\n', anfang);
        if (ende == std::string::npos)
            ende = text.size();
        if (++zeilen > kZeilen) {
            gezeigt += "...";
            break;
        }
        std::string zeile = text.substr(anfang, ende - anfang);
        if (zeile.size() > kZeichen)
            zeile = zeile.substr(0, kZeichen) + "...";
        gezeigt += zeile;
        if (ende < text.size())
            gezeigt += '\n';
        anfang = ende + 1;
    }
    return gezeigt;
}
constexpr int kTextHelp = 512;
constexpr int kTitleQuestion = 531;
constexpr int kTitleWarning = 532;
constexpr int kTitleInformation = 533;
constexpr int kTextReportQuestion = 32773;
// Icon of the report button in the language bundle.
constexpr int kReportIcon = 294;

constexpr const char* kTimerName = "_MessageShowTimer";

int g_modalDepth = 0;

String_class Text(int id)
{
    String_class text;
    if (id != 0)
        text.LoadText(id);
    return text;
}

// Caption: the upper-cased title, then "  - " and the module's title with its version.
String_class CaptionOf(int titleId)
{
    String_class caption = Text(titleId);
    caption.ToUpper(0);
    const ResourceManager_klasse* manager = ResourceManager_klasse::Instance();
    return caption + "  - " + (manager ? manager->ModulTitelErmitteln(1) : String_class("Velmorin"));
}

// Message: the language text and a blank when it has any, then the extra text.
String_class MessageTextOf(int textId, const std::string& extraText)
{
    String_class text = Text(textId);
    if (!text.empty())
        text += " ";
    text += extraText;
    return text;
}

// True when the call came from another thread than the GUI thread: the task then runs on the
// GUI thread later, and the caller goes on without waiting for it.
bool HandedToGuiThread(std::function<void()> task)
{
    if (!QCoreApplication::instance() || platform::IsGuiThread())
        return false;
    // A dialog of the receiving stays one of the receiving on the GUI thread.
    if (ReceivingScope_klasse::Aktiv())
        task = [task = std::move(task), eingang = ReceivingScope_klasse::Eingang()] {
            ReceivingScope_klasse scope(eingang);
            task();
        };
    platform::PostToGuiThread(std::move(task));
    return true;
}

// Shows help through the help system; false when there is none.
bool ShowHelp(const String_class& topic, int helpId)
{
    DialogHelp_class* help = DialogHelp_class::Instance();
    if (!help)
        return false;
    help->HilfeAnzeigen(topic, helpId, 1);
    return true;
}
}  // namespace

namespace {
// The last key let go in any message dialog and its server time.
struct LosgelassenerKey {
    int key = 0;
    quint64 zeit = 0;
};
LosgelassenerKey g_losgelassen;
}  // namespace

// The dialog's window: the form, the keys, the buttons and the show and close notifications.
class MessageDialogWindow : public QDialog {
public:
    MessageDialogWindow(MessageDialogBase& owner, QWidget* parent) : QDialog(parent), owner_(owner)
    {
        ui_.setupUi(this);
        ApplyFormTexts(this);
        ui_.messageText->setTextFormat(Qt::PlainText);
        buttons_[0] = ui_.button1;
        buttons_[1] = ui_.button2;
        buttons_[2] = ui_.button3;
        for (int i = 0; i < 3; ++i) {
            templatePos_[i] = buttons_[i]->pos();
            formWidth_[i] = buttons_[i]->width();
            const int id = MessageDialogBase::kButton1 + i;
            QObject::connect(buttons_[i], &QPushButton::clicked, this, [this, id] { owner_.OnButton(id); });
        }
        QObject::connect(ui_.reportButton, &QToolButton::clicked, this, [this] { owner_.OnReport(); });
        installEventFilter(this);
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    // A parent window that goes first takes this window with it: the dialog then has none.
    ~MessageDialogWindow() override { (void)owner_.window_.release(); }

    QPushButton* Button(int id) const
    {
        const int index = id - MessageDialogBase::kButton1;
        return index >= 0 && index < 3 ? buttons_[index] : nullptr;
    }

    // Dialog initialisation of one run: data into the controls, report button, default button
    // and focus.
    void Initialise()
    {
        setWindowFlag(Qt::WindowStaysOnTopHint, owner_.TopMost != 0);
        LoadData();
        ui_.reportButton->setIcon(
            BundleIcon(kReportIcon, style()->standardIcon(QStyle::SP_DialogSaveButton)));

        // Default button; the last of the buttons put in front is the first in the tab order
        // and takes the focus.
        owner_.defaultButtonId_ = MessageDialogBase::kButton1;
        int order[3] = {11, 12, 13};
        if (owner_.DefaultNo) {
            if (owner_.buttonCount_ == 3) {
                owner_.defaultButtonId_ = MessageDialogBase::kButton3;
                order[0] = 13, order[1] = 11, order[2] = 12;
            } else {
                owner_.defaultButtonId_ = MessageDialogBase::kButton2;
                order[0] = 12, order[1] = 11, order[2] = 13;
            }
        }
        QWidget::setTabOrder(Button(order[0]), Button(order[1]));
        QWidget::setTabOrder(Button(order[1]), Button(order[2]));
        for (QPushButton* button : buttons_)
            button->setDefault(false);
        Button(owner_.defaultButtonId_)->setDefault(true);
        FocusDefault();

        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
    }

    // Data into the controls; the buttons are arranged once per run.
    void LoadData()
    {
        if (owner_.buttonTexts_[0].empty())
            owner_.buttonTexts_[0] = Text(kTextOk);
        if (owner_.buttonTexts_[1].empty())
            owner_.buttonTexts_[1] = Text(kTextButton2);
        if (!owner_.Caption.empty())
            setWindowTitle(WindowText(owner_.Caption));
        for (int i = 0; i < 3; ++i) {
            if (!owner_.buttonTexts_[i].empty())
                buttons_[i]->setText(WindowText(owner_.buttonTexts_[i]));
        }
        ui_.messageText->setText(WindowText(AufDemSchirm(owner_.MessageText)));
        ui_.iconLabel->setPixmap(SystemIcon(owner_.iconId_).pixmap(32, 32));
        if (!owner_.layoutDone_)
            Arrange();
    }

    // One button centred, two around the middle with equal gaps, three where the form puts
    // them.
    void Arrange()
    {
        owner_.layoutDone_ = 1;
        const int count = owner_.buttonCount_;
        int needed = 0;
        for (int i = 0; i < 3; ++i) {
            buttons_[i]->setVisible(i < count);
            buttons_[i]->resize(std::max(formWidth_[i], buttons_[i]->sizeHint().width()),
                                buttons_[i]->height());
            if (i < count)
                needed += buttons_[i]->width() + 16;
        }
        QWidget* row = ui_.buttonRow;
        row->setMinimumWidth(std::max(row->minimumWidth(), needed + 2 * templatePos_[0].x()));
        ensurePolished();
        layout()->activate();

        const int w = width();
        const int y = templatePos_[0].y();
        auto place = [&](QPushButton* button, int x) { button->move(x - row->x(), y); };
        if (count == 1) {
            place(buttons_[0], w / 2 - buttons_[0]->width() / 2);
        } else if (count == 2) {
            const int w1 = buttons_[0]->width();
            const int w2 = buttons_[1]->width();
            const int gap = (w - (w1 + w2)) / 3;
            place(buttons_[0], w / 2 - gap / 2 - w1);
            place(buttons_[1], w / 2 + gap / 2);
        } else if (count == 3) {
            int left = 0;
            for (int i = 0; i < 3; ++i) {
                const int x = std::max(templatePos_[i].x(), left);
                buttons_[i]->move(x, y);
                left = x + buttons_[i]->width() + 8;
            }
        }
    }

    // Shown while `aktiv` is the active window: where the window system activates this one as it
    // shows, `aktiv` gets the keyboard back (a standing notice never takes it from the window the
    // user types into). Only for the moment of the show: a click on the notice later activates it.
    void TastaturLassen(QWidget* aktiv)
    {
        if (!aktiv || aktiv == this)
            return;
        zurueck_ = aktiv;
        // A deadline rather than a timer: a plug-in's notice may outlive no timer of its code.
        zurueckBis_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kZurueckMs);
    }

    void FocusDefault()
    {
        QPushButton* button = Button(owner_.defaultButtonId_);
        if (button && !button->isHidden())
            button->setFocus(Qt::OtherFocusReason);
    }

    void reject() override { done(kDialogCancel); }
    void accept() override { done(kDialogOk); }

protected:
    // A key answers the dialog when it is let go, and only when it went down while the dialog
    // was up: the release of the key that answered the dialog before (or opened this one) and
    // the repeats of a key held down answer nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return QDialog::eventFilter(watched, event);
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int pressed = keyEvent->key();
        int key = pressed;
        if (owner_.buttonCount_ == 0)
            key = Qt::Key_Return;  // without buttons every key ends the dialog
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool escape = key == Qt::Key_Escape;
        if (!enter && !escape && key != Qt::Key_F1)
            return false;
        if (type == QEvent::KeyPress) {
            if (!keyEvent->isAutoRepeat() && !WiederholungNachLoslassen(*keyEvent))
                keyDown_ = pressed;
            return true;
        }
        g_losgelassen = {pressed, keyEvent->timestamp()};
        if (keyEvent->isAutoRepeat() || keyDown_ != pressed)
            return true;
        keyDown_ = 0;
        if ((enter && owner_.EnterBlocked) || (escape && owner_.EscBlocked))
            return true;
        if (key == Qt::Key_F1) {
            if (owner_.F1Result > 0)
                done(owner_.F1Result);
            return true;
        }
        if (enter) {
            // The focused push button, else 1.
            for (int i = 0; i < 3; ++i) {
                if (buttons_[i]->hasFocus() || focusWidget() == buttons_[i]) {
                    if (!buttons_[i]->isHidden()) {
                        owner_.OnButton(MessageDialogBase::kButton1 + i);
                        return true;
                    }
                }
            }
            done(kDialogOk);
            return true;
        }
        done(kDialogCancel);
        return true;
    }

    // A key held down repeats as a release and a press of the same server time; the window
    // system does not always mark them as repeats (it sees the press too late), and the press
    // may reach the next dialog, the one the first release answered. Such a press is a repeat.
    static bool WiederholungNachLoslassen(const QKeyEvent& press)
    {
        return press.timestamp() != 0 && press.key() == g_losgelassen.key &&
               press.timestamp() == g_losgelassen.zeit;
    }

    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !zurueck_)
            return;
        if (std::chrono::steady_clock::now() > zurueckBis_) {
            zurueck_ = nullptr;
            return;
        }
        QWidget* aktiv = zurueck_;
        zurueck_ = nullptr;
        if (aktiv->isVisible())
            aktiv->activateWindow();
    }

    void showEvent(QShowEvent* event) override
    {
        keyDown_ = 0;
        owner_.insideShow_ = 1;
        QDialog::showEvent(event);
        owner_.Show();
        owner_.insideShow_ = 0;
        // A notice that stands while the program goes on never takes the keyboard from the
        // window the user types into (a file dialog's name, a search).
        if (!testAttribute(Qt::WA_ShowWithoutActivating))
            activateWindow();
        raise();
        FocusDefault();
    }

    void hideEvent(QHideEvent* event) override
    {
        owner_.insideShow_ = 1;
        QDialog::hideEvent(event);
        owner_.Hide();
        owner_.insideShow_ = 0;
    }

    void closeEvent(QCloseEvent* event) override
    {
        owner_.closeRequested_ = 1;
        if (owner_.Close()) {
            event->accept();
            done(kDialogCancel);
        }
    }

private:
    MessageDialogBase& owner_;
    Ui::MessageDialog ui_;
    QPushButton* buttons_[3] = {};
    QPoint templatePos_[3];
    int formWidth_[3] = {};
    // The key that went down while the dialog was up and is not let go yet; 0 for none.
    int keyDown_ = 0;
    // The window that keeps the keyboard while this one shows (TastaturLassen), for a moment.
    static constexpr int kZurueckMs = 1000;
    QPointer<QWidget> zurueck_;
    std::chrono::steady_clock::time_point zurueckBis_;
};

// --- Modal-message flag ---------------------------------------------------------------------

int ModalMessageFlag()
{
    return g_modalDepth > 0 ? 1 : 0;
}

void ModalMessageEnter()
{
    ++g_modalDepth;
}

namespace {
bool g_gesperrt = false;
}  // namespace

void ModalDialogsSperren(bool gesperrt)
{
    g_gesperrt = gesperrt;
}

bool ModalDialogsGesperrt()
{
    return g_gesperrt;
}

void ModalMessageLeave()
{
    if (g_modalDepth > 0)
        --g_modalDepth;
}

// --- MessageDialogBase ----------------------------------------------------------------------

int MessageDialogBase::HelpWaitMs = 3000;
int MessageDialogBase::ReportWaitMs = 1000;

MessageDialogBase::MessageDialogBase(QWidget* parent, int buttonCount, int modalTemplate)
    : parent_(parent),
      template_(modalTemplate),
      buttonCount_(buttonCount < 0   ? 0
                   : buttonCount > 3 ? 3
                                     : buttonCount)
{
}

MessageDialogBase::~MessageDialogBase()
{
    if (autoCloseTimer_)
        autoCloseTimer_->Stop(kTimerName);
    autoCloseTimer_.reset();
    window_.reset();
}

int MessageDialogBase::SetIcon(int iconId)
{
    if (iconId < kIconHand || iconId > kIconAsterisk)
        return 0;
    iconId_ = iconId;
    return 1;
}

void MessageDialogBase::SetButtonText(const String_class& text, int controlId)
{
    if (controlId >= kButton1 && controlId <= kButton3)
        buttonTexts_[controlId - kButton1] = text;
}

const String_class& MessageDialogBase::ButtonText(int number) const
{
    static const String_class none;
    return number >= 1 && number <= 3 ? buttonTexts_[number - 1] : none;
}

HandlerLink_class MessageDialogBase::SetButtonHandler(const HandlerLink_class& link, int buttonNumber)
{
    if (buttonNumber < 1 || buttonNumber > 3)
        return HandlerLink_class();
    return std::exchange(buttonLinks_[buttonNumber - 1], link);
}

void MessageDialogBase::SetAutoClose(int seconds, int result, int startAtModalRun)
{
    if (seconds <= 0)
        return;
    const int period = seconds * 1000;
    autoCloseResult_ = result;
    autoCloseTimer_ = std::make_unique<Timer_class>();
    autoCloseTimer_->SetHandler(HandlerLink_class(this, &MessageDialogBase::AutoCloseTick));
    if (startAtModalRun) {
        autoClosePeriod_ = period;
    } else {
        autoClosePeriod_ = 0;
        autoCloseTimer_->Start(period, kTimerName);
    }
}

int MessageDialogBase::AutoCloseTick(void* /*timer*/)
{
    if (window_ && window_->isVisible())
        window_->done(autoCloseResult_);
    return 1;
}

QWidget* MessageDialogBase::Window() const
{
    return window_.get();
}

MessageDialogWindow& MessageDialogBase::EnsureWindow()
{
    if (!window_)
        window_ = std::make_unique<MessageDialogWindow>(*this, parent_);
    return *window_;
}

DialogRequest MessageDialogBase::Request() const
{
    DialogRequest request;
    request.kind = scriptKind_;
    request.textId = textId_;
    request.caption = Caption;
    request.text = MessageText;
    request.helpId = helpId_;
    const int defaults[3] = {kTextOk, kTextButton2, kTextButton3};
    for (int i = 0; i < buttonCount_; ++i)
        request.buttons.push_back(buttonTexts_[i].empty() ? Text(defaults[i]) : buttonTexts_[i]);
    // As the window sets it up: the last button with DefaultNo, else the first.
    request.defaultButton = buttonCount_ < 1 ? 0 : DefaultNo && buttonCount_ > 1 ? buttonCount_ : 1;
    return request;
}

int MessageDialogBase::DoModal()
{
    if (ModalDialogsGesperrt())
        return kDialogCancel;
    if (ReceivingScope_klasse::Aktiv()) {
        // The receiving waits for nobody: the dialog stands, and ends as closed.
        StandInstead();
        return kDialogCancel;
    }
    CaptureHolder_class* holder = CaptureHolder_class::Instance();
    const bool released = holder && holder->IstAktiv();
    if (released)
        holder->Release();
    // The time always counts from the start of this run.
    if (autoCloseTimer_)
        autoCloseTimer_->Start(autoClosePeriod_, kTimerName);

    int result = kDialogCancel;
    ModalMessageEnter();
    if (DialogScript* script = DialogScript::Installed()) {
        result = AntwortPruefen(script->Take(Request(), kDialogCancel, scriptNeedsAnswer_), kDialogCancel);
    } else if (!HasWindowSystem()) {
        std::fprintf(stderr, "%s\n%s\n", Caption.c_str(), MessageText.c_str());
    } else {
        MessageDialogWindow& window = EnsureWindow();
        window.Initialise();
        result = DialogAusfuehren(window, kDialogCancel, scriptNeedsAnswer_);
    }
    ModalMessageLeave();

    layoutDone_ = 0;
    if (released)
        holder->Capture();
    return result;
}

void MessageDialogBase::Show()
{
    if (!window_) {
        if (!HasWindowSystem())
            return;
        EnsureWindow().Initialise();
    }
    if (!insideShow_) {
        window_->show();
        window_->repaint();
    }
}

namespace {
// The mark of a window that stands without waiting: a property, so that the notices of the
// program and of every plug-in (each with its own copy of this code) see one another.
constexpr const char* kStehtMarke = "velmorinStandingNotice";

// Places the standing window `fenster` apart from the others that stand: each a title bar's
// height to the right and down from one in its place, back to the top left of the screen at its
// edge, so that every one of them can be read.
void Auseinanderstellen(QWidget* fenster)
{
    fenster->setProperty(kStehtMarke, true);
    std::vector<QPoint> besetzt;
    for (QWidget* anderes : QApplication::topLevelWidgets())
        if (anderes != fenster && anderes->isVisible() && anderes->property(kStehtMarke).toBool())
            besetzt.push_back(anderes->pos());
    if (besetzt.empty())
        return;
    const int schritt = std::max(24, fenster->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QScreen* bildschirm = fenster->screen();
    const QRect flaeche = bildschirm ? bildschirm->availableGeometry() : QRect();
    QPoint ort = fenster->pos();
    const auto frei = [&](const QPoint& p) {
        return std::none_of(besetzt.begin(), besetzt.end(), [&](const QPoint& b) {
            return std::abs(b.x() - p.x()) < schritt / 2 && std::abs(b.y() - p.y()) < schritt / 2;
        });
    };
    for (std::size_t versuch = 0; versuch <= besetzt.size() && !frei(ort); ++versuch) {
        ort += QPoint(schritt, schritt);
        if (flaeche.isValid() &&
            (ort.x() + fenster->width() > flaeche.right() || ort.y() + fenster->height() > flaeche.bottom()))
            ort = flaeche.topLeft() + QPoint(schritt * static_cast<int>(versuch % 4), 0);
    }
    fenster->move(ort);
}
}  // namespace

void MessageDialogBase::ShowWithoutWaiting()
{
    if (DialogScript* script = DialogScript::Installed()) {
        script->Record(Request());
        return;
    }
    if (!HasWindowSystem()) {
        std::fprintf(stderr, "%s\n%s\n", Caption.c_str(), MessageText.c_str());
        return;
    }
    if (!window_)
        EnsureWindow().Initialise();
    // It stands beside the window the user works in, which keeps the keyboard (taken back where
    // the window system activates every window it shows).
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->TastaturLassen(QApplication::activeWindow());
    Show();
    if (window_ && window_->isVisible())
        Auseinanderstellen(window_.get());
}

void MessageDialogBase::ShowAgain()
{
    if (!window_) {
        ShowWithoutWaiting();
        return;
    }
    window_->TastaturLassen(QApplication::activeWindow());
    window_->LoadData();
    window_->show();
    window_->raise();
}

void MessageDialogBase::Hide()
{
    if (window_ && !insideShow_)
        window_->hide();
}

int MessageDialogBase::Close()
{
    if (window_ && !closeRequested_)
        window_->close();
    return 1;
}

void MessageDialogBase::OnButton(int id)
{
    const HandlerLink_class& link = buttonLinks_[id - kButton1];
    if (!link.IsSet() || link.Call(this) != 0) {
        if (window_)
            window_->done(id);
    }
}

void MessageDialogBase::OnReport()
{
    if (AskReport() == kDialogYes) {
        System_klasse::MeldungsBerichtSchreiben(MessageText);
        if (WaitsAfterReport())
            WaitWithEvents(ReportWaitMs);
    }
    if (window_)
        window_->FocusDefault();
    // The auto-close time counts again from now.
    if (autoCloseTimer_)
        autoCloseTimer_->Start(0, kTimerName);
}

// --- The two builds -------------------------------------------------------------------------

namespace {
// A standing question of one build and kind, until it is answered.
struct StehendeFrage {
    MessageDialogBase* dialog = nullptr;
    int anzahl = 0;
    std::string titel;
    std::function<void(int)> beantwortet;
    long nummer = 0;  // notices: the order they were made in
};

// What of the standing dialogs of a build is shown or waits to go. Not freed at the exit of the
// program (a window may outlive the toolkit), but by CloseStanding: a plug-in takes it down
// before it is unloaded, and the pointer to it goes with the plug-in's code.
template <int ModalTemplate>
struct StehendeDialoge {
    std::map<std::string, StehendeFrage> meldungen;  // the standing notices by kind
    std::map<std::string, StehendeFrage> fragen;     // the standing questions by kind
    std::vector<MessageDialogBase*> beantwortet;     // answered or closed, freed at the next one
    long gezeigt = 0;                                // notices made, their age
    // The kinds told together in the collecting notice (kSammelArt), in the order they came:
    // kind, times told, its text told last.
    std::vector<std::tuple<std::string, int, std::string>> gesammelt;
};

// How many notices of different kinds stand at most. Beyond, no kind is dropped: the further
// kinds are told together in one notice (the last of them), each with its count, until it is
// closed.
constexpr std::size_t kStehendeMeldungenHoechstens = 8;
constexpr const char* kSammelArt = "#further notices";
// The kinds the collecting notice shows in full, the latest ones; the earlier ones are counted.
constexpr std::size_t kSammelTexteHoechstens = 6;
// Text ids of the collecting notice: its first line, the kinds told before it and a count.
constexpr int kSammelText = 55536;
constexpr int kFruehereText = 55537;
constexpr int kMalText = 55538;

// The text of the collecting notice.
std::string SammelText(const std::vector<std::tuple<std::string, int, std::string>>& gesammelt)
{
    std::string text = Hinweistext(kSammelText);
    const std::size_t ab =
        gesammelt.size() > kSammelTexteHoechstens ? gesammelt.size() - kSammelTexteHoechstens : 0;
    if (ab > 0)
        text += "\n\n" + Hinweistext(kFruehereText, {std::to_string(ab)});
    for (std::size_t i = ab; i < gesammelt.size(); ++i) {
        const auto& [art, anzahl, inhalt] = gesammelt[i];
        text += "\n\n" + inhalt;
        if (anzahl > 1)
            text += "  " + Hinweistext(kMalText, {std::to_string(anzahl)});
    }
    return text;
}

// The kind of a notice: its text id, or without one the first line of its text.
std::string MeldungsArt(int textId, const std::string& text)
{
    if (textId != 0)
        return "#" + std::to_string(textId);
    return text.substr(0, text.find('\n'));
}

template <int ModalTemplate>
StehendeDialoge<ModalTemplate>*& StehendeZeiger()
{
    static StehendeDialoge<ModalTemplate>* stehende = nullptr;
    return stehende;
}

template <int ModalTemplate>
StehendeDialoge<ModalTemplate>& Stehende()
{
    auto*& stehende = StehendeZeiger<ModalTemplate>();
    if (!stehende)
        stehende = new StehendeDialoge<ModalTemplate>();
    return *stehende;
}
}  // namespace

template <int ModalTemplate>
MessageDialogBuild<ModalTemplate>::MessageDialogBuild(QWidget* parent, int buttonCount)
    : MessageDialogBase(parent, buttonCount, ModalTemplate)
{
}

template <int ModalTemplate>
MessageDialogBuild<ModalTemplate>::~MessageDialogBuild() = default;

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::AskReport()
{
    return Question(kTextReportQuestion, "", 0, 0, 0, "");
}

template <int ModalTemplate>
bool MessageDialogBuild<ModalTemplate>::WaitsAfterReport() const
{
    return ModalTemplate == 102;
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Prepare(DialogRequest::Kind kind, int iconId, int titleId, int textId,
                                                const std::string& extraText)
{
    scriptKind_ = kind;
    textId_ = textId;
    SetIcon(iconId);
    Caption = CaptionOf(titleId);
    MessageText = MessageTextOf(textId, extraText);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::SetOkAndHelp(int helpId, const std::string& helpTopic)
{
    SetButtonText(Text(kTextOk), kButton1);
    if (helpId != 0) {
        SetButtonText(Text(kTextHelp), kButton2);
        F1Result = kButton2;
    }
    helpId_ = helpId;
    helpTopic_ = helpTopic;
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::RunWithHelp()
{
    int result = DoModal();
    while (result == kButton2) {
        if (ShowHelp(helpTopic_, helpId_))
            WaitWithEvents(HelpWaitMs);
        result = DoModal();
    }
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::InformationTimed(int textId, const std::string& extraText,
                                                         int seconds, int buttonCount, int helpId,
                                                         const std::string& helpTopic)
{
    if (HandedToGuiThread(
            [=] { InformationTimed(textId, extraText, seconds, buttonCount, helpId, helpTopic); }))
        return;
    int count = buttonCount > 1 ? 1 : buttonCount;
    if (helpId != 0)
        count = 2;
    MessageDialogBuild dialog(nullptr, count);
    dialog.Prepare(DialogRequest::Kind::InformationTimed, kIconAsterisk, kTitleInformation, textId,
                   extraText);
    dialog.scriptNeedsAnswer_ = false;
    dialog.SetOkAndHelp(helpId, helpTopic);
    dialog.SetAutoClose(seconds, kDialogCancel, 1);
    platform::MessageBeep(platform::kBeepAsterisk);
    if (dialog.ButtonCount() == 0)
        dialog.DoModal();
    else
        dialog.RunWithHelp();
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Information(int textId, const std::string& extraText, int helpId,
                                                    const std::string& helpTopic, int escBlocked,
                                                    int enterBlocked)
{
    Notice(DialogRequest::Kind::Information, kIconAsterisk, kTitleInformation, platform::kBeepAsterisk,
           textId, extraText, helpId, helpTopic, escBlocked, enterBlocked);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Warning(int textId, const std::string& extraText, int helpId,
                                                const std::string& helpTopic, int escBlocked,
                                                int enterBlocked)
{
    Notice(DialogRequest::Kind::Warning, kIconExclamation, kTitleWarning, platform::kBeepExclamation, textId,
           extraText, helpId, helpTopic, escBlocked, enterBlocked);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Notice(DialogRequest::Kind kind, int iconId, int titleId,
                                               unsigned beep, int textId, const std::string& extraText,
                                               int helpId, const std::string& helpTopic, int escBlocked,
                                               int enterBlocked)
{
    if (HandedToGuiThread([=] {
            Notice(kind, iconId, titleId, beep, textId, extraText, helpId, helpTopic, escBlocked,
                   enterBlocked);
        }))
        return;
    MessageDialogBuild dialog(nullptr, helpId != 0 ? 2 : 1);
    dialog.Prepare(kind, iconId, titleId, textId, extraText);
    dialog.scriptNeedsAnswer_ = false;
    dialog.EscBlocked = escBlocked;
    dialog.EnterBlocked = enterBlocked;
    dialog.SetOkAndHelp(helpId, helpTopic);
    platform::MessageBeep(beep);
    dialog.RunWithHelp();
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::InformationStanding(int textId, const std::string& extraText)
{
    Standing(DialogRequest::Kind::Information, kIconAsterisk, kTitleInformation, platform::kBeepAsterisk,
             textId, extraText);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::WarningStanding(int textId, const std::string& extraText)
{
    Standing(DialogRequest::Kind::Warning, kIconExclamation, kTitleWarning, platform::kBeepExclamation,
             textId, extraText);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Standing(DialogRequest::Kind kind, int iconId, int titleId,
                                                 unsigned beep, int textId, const std::string& extraText)
{
    if (HandedToGuiThread([=, ursache = NoticeCause_class::Current()] {
            std::unique_ptr<NoticeCause_class::Scope> scope;
            if (!ursache.empty())
                scope = std::make_unique<NoticeCause_class::Scope>(ursache);
            Standing(kind, iconId, titleId, beep, textId, extraText);
        }))
        return;
    auto* standing = new MessageDialogBuild(nullptr, 1);
    standing->Prepare(kind, iconId, titleId, textId, extraText);
    Aufstellen(standing, beep);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::StandInstead()
{
    auto* standing = new MessageDialogBuild(nullptr, 1);
    standing->scriptKind_ = scriptKind_;
    standing->textId_ = textId_;
    standing->SetIcon(IconId());
    standing->Caption = Caption;
    standing->MessageText = MessageText;
    Aufstellen(standing, 0);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Aufstellen(MessageDialogBuild* neu, unsigned beep)
{
    // The standing dialogs are not freed at the exit of the program, when their windows may
    // outlive the toolkit.
    neu->scriptNeedsAnswer_ = false;
    neu->SetOkAndHelp(0, "");
    auto& stehende = Stehende<ModalTemplate>();
    for (MessageDialogBase* erledigt : std::exchange(stehende.beantwortet, {}))
        delete erledigt;
    auto& meldungen = stehende.meldungen;
    std::string art = MeldungsArt(neu->textId_, neu->MessageText);
    // A notice of a trouble that is told for a cause (core/NoticeCause.h) is told once while it
    // stands, and goes with its cause.
    if (const std::string ursache = NoticeCause_class::Current(); !ursache.empty()) {
        const std::string text = neu->MessageText;
        const bool zuSagen = NoticeCause_class::Record(
            ursache, std::to_string(ModalTemplate) + "\n" + art + "\n" + text,
            [art, text] { return Steht(art, text); }, [art, text] { Zuruecknehmen(art, text); });
        if (!zuSagen) {
            delete neu;
            return;
        }
    }
    if (beep != 0)
        platform::MessageBeep(beep);
    // Told again while it stands: one notice, its title counts the times.
    const auto nochmals = [&neu](StehendeFrage& meldung, const std::string& text) {
        ++meldung.anzahl;
        meldung.dialog->MessageText = text;
        meldung.dialog->Caption = meldung.titel + " (" + std::to_string(meldung.anzahl) + ")";
        delete neu;
        if (DialogScript* script = DialogScript::Installed())
            script->Record(static_cast<MessageDialogBuild*>(meldung.dialog)->Request());
        else
            static_cast<MessageDialogBuild*>(meldung.dialog)->ShowAgain();
    };
    const auto found = meldungen.find(art);
    if (found != meldungen.end()) {
        nochmals(found->second, neu->MessageText);
        return;
    }
    auto& gesammelt = stehende.gesammelt;
    auto schonGesammelt = std::find_if(gesammelt.begin(), gesammelt.end(),
                                       [&art](const auto& g) { return std::get<0>(g) == art; });
    const std::size_t einzelne = meldungen.size() - meldungen.count(kSammelArt);
    if (schonGesammelt != gesammelt.end() || einzelne + 1 >= kStehendeMeldungenHoechstens) {
        // No room for a notice of its own: told in the collecting notice, never dropped.
        if (schonGesammelt == gesammelt.end()) {
            gesammelt.emplace_back(art, 1, neu->MessageText);
        } else {
            ++std::get<1>(*schonGesammelt);
            std::get<2>(*schonGesammelt) = neu->MessageText;
        }
        const std::string text = SammelText(gesammelt);
        const auto sammel = meldungen.find(kSammelArt);
        if (sammel != meldungen.end()) {
            nochmals(sammel->second, text);
            return;
        }
        neu->MessageText = text;
        art = kSammelArt;
    }
    meldungen[art] = StehendeFrage{neu, 1, neu->Caption, nullptr, ++stehende.gezeigt};
    neu->ShowWithoutWaiting();
    if (auto* fenster = qobject_cast<QDialog*>(neu->Window())) {
        // A notice that stands does not keep the program running once its main window has
        // closed; closed by the user, the next one of its kind is a new notice.
        fenster->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(fenster, &QDialog::finished, fenster, [art, neu](int) {
            auto& alle = Stehende<ModalTemplate>();
            const auto steht = alle.meldungen.find(art);
            if (steht == alle.meldungen.end() || steht->second.dialog != neu)
                return;
            alle.meldungen.erase(steht);
            if (art == kSammelArt)
                alle.gesammelt.clear();
            alle.beantwortet.push_back(neu);
        });
    }
}

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::StandingNotices()
{
    return static_cast<int>(Stehende<ModalTemplate>().meldungen.size());
}

template <int ModalTemplate>
bool MessageDialogBuild<ModalTemplate>::NoticeStands(int textId, const std::string& text)
{
    const auto& stehende = Stehende<ModalTemplate>();
    const std::string art = MeldungsArt(textId, text);
    return stehende.meldungen.count(art) > 0 ||
           std::any_of(stehende.gesammelt.begin(), stehende.gesammelt.end(),
                       [&art](const auto& g) { return std::get<0>(g) == art; });
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::TakeBackStanding(int textId, const std::string& extraText)
{
    if (HandedToGuiThread([=] { TakeBackStanding(textId, extraText); }))
        return;
    const std::string text = MessageTextOf(textId, extraText);
    Zuruecknehmen(MeldungsArt(textId, text), text);
}

template <int ModalTemplate>
bool MessageDialogBuild<ModalTemplate>::Steht(const std::string& art, const std::string& text)
{
    const auto& stehende = Stehende<ModalTemplate>();
    const auto steht = stehende.meldungen.find(art);
    if (steht != stehende.meldungen.end() && std::string(steht->second.dialog->MessageText) == text)
        return true;
    return std::any_of(stehende.gesammelt.begin(), stehende.gesammelt.end(),
                       [&](const auto& g) { return std::get<0>(g) == art && std::get<2>(g) == text; });
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Zuruecknehmen(const std::string& art, const std::string& text)
{
    if (HandedToGuiThread([=] { Zuruecknehmen(art, text); }))
        return;
    auto& stehende = Stehende<ModalTemplate>();
    const auto steht = stehende.meldungen.find(art);
    if (steht != stehende.meldungen.end() && std::string(steht->second.dialog->MessageText) == text) {
        MessageDialogBase* dialog = steht->second.dialog;
        stehende.meldungen.erase(steht);
        stehende.beantwortet.push_back(dialog);
        dialog->Close();
        return;
    }
    auto& gesammelt = stehende.gesammelt;
    const auto dabei = std::find_if(gesammelt.begin(), gesammelt.end(), [&](const auto& g) {
        return std::get<0>(g) == art && std::get<2>(g) == text;
    });
    const auto sammel = stehende.meldungen.find(kSammelArt);
    if (dabei == gesammelt.end() || sammel == stehende.meldungen.end())
        return;
    gesammelt.erase(dabei);
    MessageDialogBase* dialog = sammel->second.dialog;
    if (!gesammelt.empty()) {
        dialog->MessageText = SammelText(gesammelt);
        static_cast<MessageDialogBuild*>(dialog)->ShowAgain();
        return;
    }
    stehende.meldungen.erase(sammel);
    stehende.beantwortet.push_back(dialog);
    dialog->Close();
}

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::StandingNoticeCount(const std::string& textBeginning)
{
    for (const auto& [art, meldung] : Stehende<ModalTemplate>().meldungen)
        if (std::string(meldung.dialog->MessageText).rfind(textBeginning, 0) == 0)
            return meldung.anzahl;
    return 0;
}

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::Question(int textId, const std::string& extraText, int defaultNo,
                                                int withCancel, int helpId, const std::string& helpTopic)
{
    if (HandedToGuiThread([=] { Question(textId, extraText, defaultNo, withCancel, helpId, helpTopic); }))
        return kDialogCancel;
    // Help is offered only to plain questions.
    if (defaultNo || withCancel)
        helpId = 0;
    const bool withHelp = helpId != 0;
    const int count = withCancel || withHelp ? 3 : 2;
    MessageDialogBuild dialog(nullptr, count);
    dialog.Prepare(DialogRequest::Kind::Question, kIconQuestion, kTitleQuestion, textId, extraText);
    dialog.EscBlocked = withCancel ? 0 : 1;
    dialog.DefaultNo = defaultNo;
    dialog.SetButtonText(Text(kTextYes), kButton1);
    dialog.SetButtonText(Text(kTextNo), kButton2);
    if (withCancel) {
        dialog.SetButtonText(Text(kTextNo), kButton3);
        dialog.SetButtonText(Text(kTextButton2), kButton2);
    } else if (withHelp) {
        dialog.SetButtonText(Text(kTextNo), kButton3);
        dialog.SetButtonText(Text(kTextHelp), kButton2);
        dialog.F1Result = kButton2;
    }
    dialog.helpId_ = helpId;
    dialog.helpTopic_ = helpTopic;
    platform::MessageBeep(platform::kBeepExclamation);

    int result = kHelpCommand;
    while (result == kHelpCommand) {
        result = dialog.DoModal();
        if (result == kDialogOk || result == kButton1)
            result = kDialogYes;
        else if (count == 2 && result == kButton2)
            result = kDialogNo;
        else if (count == 3 && result == kButton3)
            result = kDialogNo;
        else if (count == 3 && result == kButton2)
            result = withCancel ? kDialogCancel : kHelpCommand;
        if (result == kHelpCommand && ShowHelp(helpTopic, helpId))
            WaitWithEvents(HelpWaitMs);
    }
    return result;
}

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::Choice(int buttonCount, int textId, const std::string& extraText,
                                              const std::string& text1, const std::string& text2,
                                              const std::string& text3, int escBlocked, int enterBlocked,
                                              int f1Result, int defaultLast)
{
    if (buttonCount < 1 || buttonCount > 3)
        return 0;
    if (HandedToGuiThread([=] {
            Choice(buttonCount, textId, extraText, text1, text2, text3, escBlocked, enterBlocked, f1Result,
                   defaultLast);
        }))
        return kDialogCancel;
    MessageDialogBuild dialog(nullptr, buttonCount);
    dialog.Prepare(DialogRequest::Kind::Choice, kIconQuestion, kTitleQuestion, textId, extraText);
    dialog.DefaultNo = defaultLast;
    dialog.F1Result = f1Result;
    dialog.EscBlocked = escBlocked;
    dialog.EnterBlocked = enterBlocked;
    dialog.SetButtonText(text1.empty() ? Text(kTextOk) : String_class(text1), kButton1);
    dialog.SetButtonText(text2.empty() ? Text(kTextButton2) : String_class(text2), kButton2);
    dialog.SetButtonText(text3.empty() ? Text(kTextButton3) : String_class(text3), kButton3);
    platform::MessageBeep(platform::kBeepExclamation);
    const int result = dialog.DoModal();
    return result == kDialogOk ? kButton1 : result;
}

namespace {
// The answer of a yes/no question from the result its run ended with.
int FragenAntwort(int result)
{
    if (result == kDialogOk || result == MessageDialogBase::kButton1)
        return kDialogYes;
    if (result == MessageDialogBase::kButton2)
        return kDialogNo;
    return result;
}

template <int ModalTemplate>
void StehendeFrageBeantwortet(const std::string& kind, int result)
{
    auto& stehende = Stehende<ModalTemplate>();
    const auto found = stehende.fragen.find(kind);
    if (found == stehende.fragen.end())
        return;
    StehendeFrage frage = std::move(found->second);
    stehende.fragen.erase(found);
    // The dialog is still inside the handling of its answer: it goes later.
    stehende.beantwortet.push_back(frage.dialog);
    if (frage.beantwortet)
        frage.beantwortet(FragenAntwort(result));
}

// The key of a standing question in a dialog script: build and kind.
std::string SkriptSchluessel(int modalTemplate, const std::string& kind)
{
    return std::to_string(modalTemplate) + " " + kind;
}
}  // namespace

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::QuestionStanding(const std::string& kind, int textId,
                                                         const std::string& extraText,
                                                         std::function<void(int)> answered)
{
    if (HandedToGuiThread([=] { QuestionStanding(kind, textId, extraText, answered); }))
        return;
    auto dialog = std::make_unique<MessageDialogBuild>(nullptr, 2);
    dialog->Prepare(DialogRequest::Kind::Question, kIconQuestion, kTitleQuestion, textId, extraText);
    dialog->EscBlocked = 1;
    dialog->SetButtonText(Text(kTextYes), kButton1);
    dialog->SetButtonText(Text(kTextNo), kButton2);

    if (DialogScript* script = DialogScript::Installed()) {
        const int taken =
            script->Hold(SkriptSchluessel(ModalTemplate, kind), dialog->Request(), [answered](int result) {
                if (answered)
                    answered(FragenAntwort(result));
            });
        if (taken >= 0 && answered)
            answered(FragenAntwort(taken));
        return;
    }

    auto& stehende = Stehende<ModalTemplate>();
    for (MessageDialogBase* erledigt : std::exchange(stehende.beantwortet, {}))
        delete erledigt;
    auto& fragen = stehende.fragen;
    const auto found = fragen.find(kind);
    if (found != fragen.end()) {
        StehendeFrage& frage = found->second;
        ++frage.anzahl;
        frage.beantwortet = std::move(answered);
        frage.dialog->MessageText = dialog->MessageText;
        frage.dialog->Caption = frage.titel + " (" + std::to_string(frage.anzahl) + ")";
        static_cast<MessageDialogBuild*>(frage.dialog)->ShowAgain();
        return;
    }
    if (!HasWindowSystem()) {
        std::fprintf(stderr, "%s\n%s\n", dialog->Caption.c_str(), dialog->MessageText.c_str());
        if (answered)
            answered(kDialogCancel);
        return;
    }
    MessageDialogBuild* neu = dialog.release();
    fragen[kind] = StehendeFrage{neu, 1, neu->Caption, std::move(answered)};
    platform::MessageBeep(platform::kBeepExclamation);
    neu->Show();
    if (QWidget* fenster = neu->Window(); fenster && fenster->isVisible())
        Auseinanderstellen(fenster);
    if (auto* fenster = qobject_cast<QDialog*>(neu->Window())) {
        // A question that stands does not keep the program running once its main window has
        // closed.
        fenster->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(fenster, &QDialog::finished, fenster,
                         [kind](int result) { StehendeFrageBeantwortet<ModalTemplate>(kind, result); });
    }
}

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::StandingQuestionCount(const std::string& kind)
{
    if (DialogScript* script = DialogScript::Installed())
        return script->HeldCount(SkriptSchluessel(ModalTemplate, kind));
    const auto& fragen = Stehende<ModalTemplate>().fragen;
    const auto found = fragen.find(kind);
    return found == fragen.end() ? 0 : found->second.anzahl;
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::CloseStanding()
{
    auto& stehende = Stehende<ModalTemplate>();
    for (auto& [art, meldung] : std::exchange(stehende.meldungen, {}))
        delete meldung.dialog;
    stehende.gesammelt.clear();
    for (auto& [kind, frage] : std::exchange(stehende.fragen, {}))
        delete frage.dialog;
    for (MessageDialogBase* erledigt : std::exchange(stehende.beantwortet, {}))
        delete erledigt;
    delete std::exchange(StehendeZeiger<ModalTemplate>(), nullptr);
}

template class MessageDialogBuild<102>;
template class MessageDialogBuild<215>;
