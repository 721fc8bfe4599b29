/*
 * Turns help requests into calls on the help window and decides where that window stands on the
 * screen. Requests by topic number, by resource name or for closing all end in CallHtmlHelp, which
 * compares them with the shared LastRequest. PrepareHelpWindow has to run before the request it is
 * meant for: it works out a rectangle from the program's window and leaves it in a file, which the
 * next request other than closing reads, deletes and applies. HilfeSystem_klasse keeps a pending
 * topic on top of this and clears it once it has been asked for.
 */
#include "ui/HelpSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "core/File.h"
#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "platform/SystemLanguage.h"
#include "ui/Application.h"
#include "ui/HelpWindow.h"

namespace {
constexpr int kMinimumSize = 100;
constexpr int kNarrowWidth = 300;
constexpr int kLowHeight = 400;

// Right and bottom edge of the desktop (its left and top count as 0).
void DesktopEdges(int& right, int& bottom)
{
    right = 0;
    bottom = 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen both edges stay 0, so the callers get defined values.
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // x() + width() is the edge just past the last pixel; QRect::right() would be one less.
    right = area.x() + area.width();
    bottom = area.y() + area.height();
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare() cuts its range at the end of the text, so a text shorter than the prefix simply
    // compares unequal.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

void RemoveQuietly(const String_class& path)
{
    int error = 0;
    platform::RemoveFile(path, error);
}
}  // namespace

// --- HelpSystem_class ----------------------------------------------------------------------------
HelpSystem_class::Request HelpSystem_class::LastRequest;

HelpSystem_class::HelpSystem_class()
{
    // Beside the viewer's state in the configuration folder, never in the documents folder
    // where the user's printed reports go.
    const String_class data = String_class(platform::ConfigFolder()) + "HTML Help/";
    // Only the paths are fixed here; the folder itself is made by PrepareHelpWindow before it
    // writes.
    placementFile_ = data + "HelpDim.dat";
    overlapFile_ = data + "HelpOverlapping.dat";
}

HelpSystem_class::~HelpSystem_class()
{
    helpWindow_ = nullptr;  // the help window is not ours to destroy
}

void HelpSystem_class::SetHelpFile(Application_class* application, const String_class& folder, int languageId)
{
    String_class path = folder;
    if (path.empty())
        path = System_klasse::ApplikationVerzeichnis();
    else if (path.back() != '/' && path.back() != '\\')
        path += '/';
    if (languageId == 0)
        languageId = platform::SystemLanguageId();
    // The low byte of a Windows language id tells the language and the rest its regional form, so
    // 0x0407 and 0x0807 both give 7 and choose the German file.
    helpFile_ = path + ((languageId & 0xFF) == 7 ? "V_GERMAN" : "V_ENGLIS") + ".CHM";
    if (application)
        application->HelpFilePath = helpFile_;
}

int HelpSystem_class::HelpIdFromName(const String_class& name, int number)
{
    std::string upper = name;
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The underscore belongs to each prefix, so "IDD_" is not taken for "ID_" and the order of the
    // tests does not matter. For example "idd_main" with 128 gives 128 + 0x20000 = 131200, the
    // default topic.
    if (StartsWith(upper, "IDX_"))
        return number;
    if (StartsWith(upper, "ID_"))
        return number + 0x10000;
    if (StartsWith(upper, "IDD_") || StartsWith(upper, "IDR_"))
        return number + 0x20000;
    if (StartsWith(upper, "IDP_"))
        return number + 0x30000;
    if (StartsWith(upper, "IDC_"))
        return number + 0x50000;
    // CallHtmlHelp turns this 0 into kDefaultTopic for a context request, so an unknown name still
    // leads to a topic.
    return 0;
}

void HelpSystem_class::CallHtmlHelp(const String_class& helpFile, int command, int data, int force)
{
    // This has to come before the comparison below, so that a request with 0 and one with 131200
    // count as the same.
    if (command == kHelpContext && data == 0)
        data = kDefaultTopic;

    // The same request twice in a row closes help.
    if (command == LastRequest.command && data == LastRequest.data && force == 0) {
        command = kCloseAll;
        data = 0;
        // The empty request matches no real command, so asking a third time opens help again.
        LastRequest = Request();
    } else {
        LastRequest = Request{command, data};
    }

    // A window that asked for help beside itself left its placement.
    bool placed = false;
    int left = 0, top = 0, width = 0, height = 0;
    // A closing request leaves the placement file alone, and the next request that opens help
    // still finds it.
    if (command != kCloseAll) {
        const String_class line = System_klasse::ErsteZeileLesen(placementFile_);
        if (line.HasText()) {
            // The file is removed as soon as it has been read, so one placement serves one request
            // and a later one does not move the window again.
            RemoveQuietly(placementFile_);
            String_class value;
            top = value.ValueAfterKey(line, "/TOP:").ToInt();
            left = value.ValueAfterKey(line, "/LEFT:").ToInt();
            const int bottom = value.ValueAfterKey(line, "/BOTTOM:").ToInt();
            const int right = value.ValueAfterKey(line, "/RIGHT:").ToInt();
            width = right - left;
            height = bottom - top;
            // Crossed edges give a negative size, which this limit catches too: left 500 and right
            // 400 make -100, and the width becomes 300.
            if (width < kMinimumSize)
                width = kNarrowWidth;
            if (height < kMinimumSize)
                height = kLowHeight;
            placed = true;
        }
    }

    int secondCommand = 0;
    QWidget* window = nullptr;
    // A placed index request opens the default topic first, so there is a window to put into the
    // rectangle, and asks for the index afterwards.
    if (placed && command == kDisplayIndex) {
        window = HelpWindow_class::HtmlHelp(helpFile, kHelpContext, kDefaultTopic);
        secondCommand = kDisplayIndex;
    } else {
        window = HelpWindow_class::HtmlHelp(helpFile, command, data);
        // Null means here that the topic could not be shown, so 40004 + 0x10000 = 105540 is tried
        // instead. LastRequest still holds the topic first asked for, so repeating that request
        // closes help.
        if (!window && command == kHelpContext) {
            window = HelpWindow_class::HtmlHelp(helpFile, kHelpContext, HelpIdFromName("ID_", 40004));
            secondCommand = kDisplayIndex;
        }
    }

    // HtmlHelp has already shown the window at its own size, so the rectangle is applied
    // afterwards.
    if (placed && window) {
        helpWindow_ = window;
        window->setGeometry(left, top, width, height);
        window->raise();
        window->show();
    }
    // Data 0 makes the window keep the topic opened above beside the index; data 1 would replace
    // it. If the index cannot be shown, the first window stays the one to raise.
    if (secondCommand != 0) {
        if (QWidget* second = HelpWindow_class::HtmlHelp(helpFile, secondCommand, 0))
            window = second;
    }
    if (window)
        window->raise();
    helpWindow_ = nullptr;
}

void HelpSystem_class::ShowContext(int number)
{
    CallHtmlHelp(helpFile_, kHelpContext, number, 0);
}

void HelpSystem_class::ShowByName(const String_class& name, int number, int force)
{
    CallHtmlHelp(helpFile_, kHelpContext, HelpIdFromName(name, number), force);
}

void HelpSystem_class::CloseAll()
{
    CallHtmlHelp(helpFile_, kCloseAll, 0, 0);
}

String_class HelpSystem_class::HelpStateFile()
{
    return String_class(platform::ConfigFolder()) + "HTML Help/hh.dat";
}

String_class HelpSystem_class::HelpStateMasterFile()
{
    return System_klasse::ApplikationVerzeichnis() + "HH-MASTER.dat";
}

void HelpSystem_class::PrepareHelpWindow(const Rechteck_klasse& programm, int desktop)
{
    // A fresh viewer state, so that no saved position competes with the placement.
    const String_class state = HelpStateFile();
    // The folder has to exist before the copy below and before the two marker files are written
    // into it.
    platform::CreateFolders(state.FolderOfPath());
    platform::SetWritable(state);
    // The old state goes even when there is no master file, in which case the viewer starts
    // without any.
    RemoveQuietly(state);
    File_klasse master;
    master.NameSetzen(HelpStateMasterFile());
    master.FehlerAnzeigen() = 0;
    if (master.Existiert())
        master.Kopieren(state, 0);

    int desktopRight = 0, desktopBottom = 0;
    DesktopEdges(desktopRight, desktopBottom);
    const Placement placement = HelpPlacement(programm, desktopRight, desktopBottom, desktop);
    System_klasse::TextDateiSchreiben(placementFile_, PlacementLine(placement));
    // The marker is removed in the other case, as one left from an earlier placement would make
    // HilfeUeberlappt answer 1.
    if (placement.overlapping)
        System_klasse::TextDateiSchreiben(overlapFile_, "YES");
    else
        RemoveQuietly(overlapFile_);
}

void HelpSystem_class::DeleteHelpState()
{
    File_klasse state;
    state.NameSetzen(HelpStateFile());
    state.FehlerAnzeigen() = 0;
    state.Loeschen(0);
}

HelpSystem_class::Placement HelpSystem_class::HelpPlacement(const Rechteck_klasse& programm, int desktopWidth,
                                                            int desktopHeight, int desktop)
{
    const int32_t dw = desktopWidth;
    const int32_t dh = desktopHeight;
    int32_t refLeft = desktop ? 0 : programm.Links;
    int32_t refTop = desktop ? 0 : programm.Oben;
    const int32_t refRight = desktop ? dw : programm.Rechts;
    const int32_t refBottom = desktop ? dh : programm.Unten;
    // A window pushed past the left or top edge counts only with its part from 0 on; left -50 and
    // right 600 give a width of 600.
    refLeft = std::max<int32_t>(refLeft, 0);
    refTop = std::max<int32_t>(refTop, 0);
    const int32_t rw = refRight - refLeft;
    const int32_t rh = refBottom - refTop;

    // The help window takes a third of the reference width, a quarter of the desktop for a
    // narrower reference, and two thirds of a small one. The steps meet at their limits: on a
    // desktop 1920 wide, references of 1440 and 720 both give 480. The height follows the same
    // pattern with a half, a third and two thirds.
    int32_t width = rw / 3;
    if (3 * dw / 4 > rw)
        width = dw / 4;
    if (3 * dw / 8 > rw)
        width = 2 * rw / 3;
    int32_t height = rh / 2;
    if (2 * dh / 3 > rh)
        height = dh / 3;
    if (dh / 2 > rh)
        height = 2 * rh / 3;

    Placement placement;
    // The sides are tried in the order right, left, below, above, and the first with room wins. On
    // a 1920 x 1080 desktop a program at 0,0 to 1200,800 gets width 480; 1680 is below 1920, so
    // help goes to 1200,0 to 1680,800.
    if (width + refRight < dw) {  // right of the program's window
        placement.left = refRight;
        placement.top = refTop;
        height = rh;
    } else if (width < refLeft) {  // left of it
        placement.left = refLeft - width;
        placement.top = refTop;
        height = rh;
    } else if (height + refBottom < dh) {  // below it
        placement.top = refBottom + 1;
        placement.left = refLeft;
        width = rw;
    } else if (refTop > height) {  // above it
        placement.top = refTop - height;
        placement.left = refLeft;
        // Beside the program help takes its full height, above or below it its full width; the
        // other measure keeps the value worked out before.
        width = rw;
    } else {  // no room: over its lower right part
        // With `desktop` set the reference fills the screen, so no side has room and this branch
        // is used. A program filling 1920 x 1080 gets a window of 640 x 540 with its edges held at
        // 1918 and 1036, so it starts at 1278,496.
        int32_t rightEdge = dw - 2;
        int32_t bottomEdge = dh - 44;
        if (!desktop) {
            rightEdge = std::min(refRight + width / 2, dw - 2);
            bottomEdge = std::min(refBottom + height / 2, dh - 44);
        }
        placement.left = rightEdge - width;
        placement.top = bottomEdge - height;
        placement.overlapping = 1;
    }
    placement.right = placement.left + width;
    placement.bottom = placement.top + height;
    return placement;
}

String_class HelpSystem_class::PlacementLine(const Placement& placement)
{
    // CallHtmlHelp looks for these same keys, so both places must change together. The example
    // above gives "/TOP:0 /LEFT:1200 /BOTTOM:800 /RIGHT:1680".
    return "/TOP:" + String_class(placement.top) + " /LEFT:" + String_class(placement.left) +
           " /BOTTOM:" + String_class(placement.bottom) + " /RIGHT:" + String_class(placement.right);
}

// --- HilfeSystem_klasse ----------------------------------------------------------------------------

HilfeSystem_klasse::HilfeSystem_klasse() = default;

HilfeSystem_klasse::~HilfeSystem_klasse() = default;

HilfeSystem_klasse* HilfeSystem_klasse::CreateObject()
{
    return new HilfeSystem_klasse();
}

void HilfeSystem_klasse::ThemaSetzen(const String_class& name, int number)
{
    // An empty name or a 0 keeps what was set before, so a window can set its topic early and
    // HilfeAnzeigen can be called without one.
    if (name.HasText())
        themaName_ = name;
    if (number != 0)
        themaNummer_ = number;
}

void HilfeSystem_klasse::HilfeAnzeigen(const String_class& name, int number, int force)
{
    ThemaSetzen(name, number);
    ShowByName(themaName_, themaNummer_, force);
    // Without this the topic of one window would answer the next request from another. With
    // nothing set, name and number lead to the default topic.
    themaNummer_ = 0;
    themaName_.clear();
}

void HilfeSystem_klasse::HilfeFensterVorbereiten(const Rechteck_klasse& programm, int desktop)
{
    PrepareHelpWindow(programm, desktop);
}

void HilfeSystem_klasse::HilfeZustandLoeschen()
{
    DeleteHelpState();
}

int HilfeSystem_klasse::HilfeUeberlappt() const
{
    return System_klasse::DateiVorhanden(OverlapFile().c_str()) ? 1 : 0;
}

void HilfeSystem_klasse::HilfeNachVorne()
{
    // helpWindow_ is a QPointer and turns null by itself if the window is destroyed.
    if (helpWindow_)
        helpWindow_->raise();
}

void HilfeSystem_klasse::HilfeSchliessen()
{
    CloseAll();
}
