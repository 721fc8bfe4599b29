/*
 * Implements the service interfaces of core and platform on top of Qt and this module's dialogs.
 * InstallToolkitServices creates one object for each of the four services and registers its
 * address, after which calls made through the interfaces arrive here. Message calls pick a dialog
 * family, notices work on a box made for each caller, and texts are looked up by id. The desktop
 * functions and the wait cursor check for a suitable application object on each call, so they can
 * also be called in a process without one.
 */
#include "ui/ToolkitServices.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <cerrno>
#include <cmath>
#include <functional>
#include <utility>

#include "core/MessageService.h"
#include "core/NoticeService.h"
#include "core/TextSource.h"
#include "platform/Beep.h"
#include "platform/CodePage.h"
#include "platform/Desktop.h"
#include "platform/FontFaces.h"
#include "ui/Application.h"
#include "ui/DrawingObjects.h"
#include "ui/ErrorDialog.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageBox.h"
#include "ui/MessageDialog.h"
#include "ui/ModalRun.h"
#include "ui/ResourceManager.h"

namespace {

// Holds no state: every call chooses the dialog family anew from `build`. Build::Small takes the
// small dialog, any other value the normal one. A standing message must be withdrawn with the same
// build it was shown with, because the withdrawal goes only to that family.
class ToolkitMessages : public MessageService_class {
public:
    void Information(Build build, int textId, const std::string& extraText) override
    {
        if (build == Build::Small)
            MessageKleinerDialog_class::Information(textId, extraText, 0, "", 0, 0);
        else
            MessageDialog_class::Information(textId, extraText, 0, "", 0, 0);
    }

    void Warning(Build build, int textId, const std::string& extraText) override
    {
        if (build == Build::Small)
            MessageKleinerDialog_class::Warning(textId, extraText, 0, "", 0, 0);
        else
            MessageDialog_class::Warning(textId, extraText, 0, "", 0, 0);
    }

    int Question(Build build, int textId, const std::string& extraText) override
    {
        if (build == Build::Small)
            return MessageKleinerDialog_class::Question(textId, extraText, 0, 0, 0, "");
        return MessageDialog_class::Question(textId, extraText, 0, 0, 0, "");
    }

    void StandingWarning(Build build, int textId, const std::string& extraText) override
    {
        if (build == Build::Small)
            MessageKleinerDialog_class::WarningStanding(textId, extraText);
        else
            MessageDialog_class::WarningStanding(textId, extraText);
    }

    void WithdrawStanding(Build build, int textId, const std::string& extraText) override
    {
        if (build == Build::Small)
            MessageKleinerDialog_class::TakeBackStanding(textId, extraText);
        else
            MessageDialog_class::TakeBackStanding(textId, extraText);
    }

    // The answer comes through `answered`, not as a result. The callback is moved, which is sound
    // because just one of the two branches runs.
    void StandingQuestion(const std::string& kind, Build build, int textId, const std::string& extraText,
                          std::function<void(int)> answered) override
    {
        if (build == Build::Small)
            MessageKleinerDialog_class::QuestionStanding(kind, textId, extraText, std::move(answered));
        else
            MessageDialog_class::QuestionStanding(kind, textId, extraText, std::move(answered));
    }

    // Fills the dialog's fields before DoModal. Without a resource manager, Version keeps what the
    // dialog's constructor gave it.
    void ReportSeriousError(const SeriousError& report) override
    {
        ErrorDialog_class dialog(nullptr);
        platform::MessageBeep(platform::kBeepHand);
        dialog.File = report.file;
        dialog.Line = report.line;
        dialog.Message = report.message;
        dialog.Code = report.code;
        if (const ResourceManager_klasse* manager = ResourceManager_klasse::Instance())
            dialog.Version = manager->VersionsTextErmitteln(1);
        // Set last before DoModal: building the dialog, the beep and the version lookup may all
        // change errno, and the reported value must be in place when the dialog runs.
        errno = report.lastError;
        dialog.DoModal();
    }
};

// The notice box of the toolkit: the modeless notice (ui/MessageBox.h).
class ToolkitNoticeBox : public NoticeService_class::Box {
public:
    // Asks for the main window at each call, since it may not exist yet or may have changed.
    // Without an application object the box gets null.
    void PositionOverMainWindow() override
    {
        Application_class* application = Application_class::Instance();
        box_.PositionOverWindow(application ? application->MainWindow() : nullptr);
    }

    void Show(const String_class& caption, const String_class& text) override
    {
        box_.Caption = caption;
        box_.Text = text;
        box_.Show(0);
    }

    // Uses repaint(), which paints at once; update() would only queue the painting, and a caller
    // busy with long work would not return to the event loop to carry it out.
    void Repaint() override
    {
        if (QWidget* window = box_.Window())
            window->repaint();
    }

    void Hide(int minimumSeconds) override { box_.Hide(minimumSeconds); }

private:
    MessageBox_class box_{nullptr, 1};
};

class ToolkitNotices : public NoticeService_class {
public:
    // Each call makes a separate box with its own window state, owned by the caller.
    std::unique_ptr<Box> MakeBox() override { return std::make_unique<ToolkitNoticeBox>(); }

    // Qt keeps override cursors on a stack, so each true needs exactly one RestoreCursor. After
    // false nothing was pushed, and a restore could take away a cursor set by someone else.
    bool SetWaitCursor() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return true;
    }

    void RestoreCursor() override { QApplication::restoreOverrideCursor(); }

    void WaitWithEvents(int ms) override { MitEreignissenWarten(ms, true); }
};

class ToolkitTexts : public TextSource_class {
public:
    bool Text(int id, std::string& text) override { return LanguageText(id, text); }
};

class ToolkitDesktop : public platform::Desktop {
public:
    void Bell() override
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::beep();
    }

    // Without a screen the size stays as PixelSize constructs it. Qt gives the geometry in
    // device-independent pixels, so on a scaled display it can be smaller than the panel's
    // resolution.
    platform::PixelSize PrimaryScreenSize() override
    {
        platform::PixelSize size;
        if (const QScreen* screen = PrimaryScreen()) {
            size.width = screen->geometry().width();
            size.height = screen->geometry().height();
        }
        return size;
    }

    // Vertical over horizontal dots per inch, which equals a pixel's width over its height: 120
    // vertical and 96 horizontal give 1.25. A missing screen or a density of zero or less counts
    // as square pixels, which also keeps the division from a zero divisor.
    double PixelAspectRatio() override
    {
        const QScreen* screen = PrimaryScreen();
        if (!screen || screen->physicalDotsPerInchX() <= 0 || screen->physicalDotsPerInchY() <= 0)
            return 1.0;
        return std::fabs(screen->physicalDotsPerInchY() / screen->physicalDotsPerInchX());
    }

    // Adds up the advances of the single characters, so kerning between neighbours is not counted
    // and the width can differ from that of the string drawn as a whole. The height is ascent plus
    // descent, without line spacing. An empty text still gets the font's height, with the average
    // character width as its width.
    platform::PixelSize TextSize(const QFont& font, const std::string& text) override
    {
        platform::PixelSize size;
        if (!PrimaryScreen())
            return size;
        const QFontMetrics metrics(font);
        size.height = metrics.ascent() + metrics.descent();
        if (text.empty()) {
            size.width = metrics.averageCharWidth();
        } else {
            // The cast to unsigned char matters for bytes from 0x80 up: where char is signed, 0xE4
            // would otherwise reach the conversion as -28.
            for (const char c : text)
                size.width += metrics.horizontalAdvance(
                    QChar(platform::Cp1252ToUnicode(static_cast<unsigned char>(c))));
        }
        return size;
    }

private:
    // qobject_cast passes null through, so a missing application and a console-only one both give
    // null. primaryScreen() itself may be null too, so callers must check the result.
    static QScreen* PrimaryScreen()
    {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                            : nullptr;
    }
};

}  // namespace

void InstallToolkitServices()
{
    // Only addresses are handed over, so the objects must outlive this function. As local statics
    // they are built on the first call, and a repeated call installs the same ones again.
    static ToolkitMessages messages;
    static ToolkitNotices notices;
    static ToolkitTexts texts;
    static ToolkitDesktop desktop;
    MessageService_class::Install(&messages);
    NoticeService_class::Install(&notices);
    TextSource_class::Install(&texts);
    platform::InstallDesktop(&desktop);
    // Windows and dialogs in the stand-in of the dialog face, whatever the desktop's default.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Starts from a copy of the application's font and replaces only the families, so size and
        // weight stay as the desktop set them.
        QFont font = QGuiApplication::font();
        font.setFamilies(FontOfFace(platform::kDialogFace).families());
        QGuiApplication::setFont(font);
    }
}
