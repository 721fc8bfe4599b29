#include "ui/HelpWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/QtPath.h"
#include "ui/WindowSupport.h"

namespace {
QPointer<HelpWindow_class> g_window;
int g_focusKept = 0;  // FocusKept objects alive

constexpr const char* kIndexPage = "index.html";

// The path of a page of the folder when it is a file there (letter case aside); "" otherwise.
String_class PageOnDisk(const String_class& folder, const std::string& name)
{
    const std::string path = platform::PathOnDisk(folder + name);
    return platform::Exists(path) && !platform::IsFolder(path) ? String_class(path) : String_class();
}

QUrl PageUrl(const String_class& path)
{
    return QUrl::fromLocalFile(platform::QtPath(path));
}
constexpr int kIndexMindestbreite = 180;  // pixels

// The width a pane needs so that no word of the page it shows breaks inside: the widest word
// (or table) as the page is laid out, with the pane's frame and its vertical scroll bar.
int BreiteOhneWortbruch(QTextBrowser* pane)
{
    std::unique_ptr<QTextDocument> probe(pane->document()->clone());
    QTextOption option = probe->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    probe->setDefaultTextOption(option);
    probe->setTextWidth(1);  // every line as narrow as its widest word lets it be
    const int text = static_cast<int>(std::ceil(probe->idealWidth()));
    return text + 2 * pane->frameWidth() +
           pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pane) + 2;
}
}  // namespace

HelpWindow_class::HelpWindow_class() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("helpWindow"));
    splitter_ = new QSplitter(Qt::Horizontal, this);
    index_ = new QTextBrowser(splitter_);
    index_->setObjectName(QStringLiteral("helpIndex"));
    index_->setOpenLinks(false);  // the index opens its links in the topic pane
    topic_ = new QTextBrowser(splitter_);
    topic_->setObjectName(QStringLiteral("helpTopic"));
    topic_->setOpenExternalLinks(false);
    // A narrow window (placed beside a wide main window) keeps its index readable: the index
    // pane never gets narrower than a line of its headings, the topic pane takes what is left.
    index_->setMinimumWidth(kIndexMindestbreite);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    resize(900, 650);

    QObject::connect(index_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = index_->source().resolved(link);
        if (!target.isLocalFile())
            return;
        const std::string path = platform::PathFromQt(target.toLocalFile());
        if (!path.empty() && platform::Exists(path) && !platform::IsFolder(path))
            topic_->setSource(target);
    });
    // A pane is never narrower than the words of its page: a window placed narrow beside the
    // main window grows to that width rather than break words inside.
    QObject::connect(topic_, &QTextBrowser::sourceChanged, this, [this](const QUrl&) {
        topic_->setMinimumWidth(BreiteOhneWortbruch(topic_));
        UpdateTitle();
    });
    QObject::connect(index_, &QTextBrowser::sourceChanged, this, [this](const QUrl&) {
        index_->setMinimumWidth(std::max(kIndexMindestbreite, BreiteOhneWortbruch(index_)));
    });
}

HelpWindow_class::~HelpWindow_class() = default;

HelpWindow_class* HelpWindow_class::Instance()
{
    return g_window;
}

String_class HelpWindow_class::PagesFolder(const String_class& helpFile)
{
    String_class stem = helpFile.FileTitleOfPath();
    stem.ToUpper(1);
    return helpFile.FolderOfPath() + "help/" + (stem == "V_GERMAN" ? "de" : "en") + "/";
}

QWidget* HelpWindow_class::HtmlHelp(const String_class& helpFile, int command, int data)
{
    if (command == kCloseAll) {
        if (g_window) {
            HelpWindow_class* window = g_window;
            g_window = nullptr;
            window->hide();
            window->deleteLater();
        }
        return nullptr;
    }
    if (!HasWindowSystem() || (command != kHelpContext && command != kDisplayIndex))
        return nullptr;

    const String_class folder = PagesFolder(helpFile);
    String_class page;
    if (command == kHelpContext) {
        if (data <= 0)
            return nullptr;
        page = PageOnDisk(folder, std::to_string(data) + ".html");
    } else {
        page = PageOnDisk(folder, kIndexPage);
    }
    if (page.empty())
        return nullptr;

    if (!g_window)
        g_window = new HelpWindow_class();
    HelpWindow_class* window = g_window;
    window->UseFolder(folder);
    if (command == kHelpContext) {
        window->ShowTopic(page);
    } else {
        window->ShowIndex();
        // The user's index request (data 1) replaces the page shown before; the index shown
        // beside a fallback topic keeps that topic.
        if (data == 1)
            window->ShowTopic(page);
    }
    window->Present();
    return window;
}

void HelpWindow_class::UseFolder(const String_class& folder)
{
    if (folder == folder_)
        return;
    folder_ = folder;
    topic_->clear();
    topic_->setSource(QUrl());
    const String_class index = PageOnDisk(folder_, kIndexPage);
    if (index.empty()) {
        index_->clear();
        index_->setSource(QUrl());
    } else {
        index_->setSource(PageUrl(index));
    }
}

void HelpWindow_class::ShowTopic(const String_class& pagePath)
{
    topic_->setSource(PageUrl(pagePath));
    UpdateTitle();
}

void HelpWindow_class::ShowIndex()
{
    const String_class index = PageOnDisk(folder_, kIndexPage);
    if (index_->source().isEmpty())
        index_->setSource(PageUrl(index));
    index_->show();
    QList<int> sizes = splitter_->sizes();
    if (!sizes.isEmpty() && sizes.first() == 0) {  // the user had pushed the index aside
        sizes.first() = width() / 4;
        splitter_->setSizes(sizes);
    }
    if (topic_->source().isEmpty())
        topic_->setSource(PageUrl(index));
    index_->setFocus();
    UpdateTitle();
}

void HelpWindow_class::UpdateTitle()
{
    QString title = topic_->documentTitle();
    if (title.isEmpty())
        title = index_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Velmorin") : title);
}

void HelpWindow_class::Present()
{
    setAttribute(Qt::WA_ShowWithoutActivating, g_focusKept > 0);
    if (!isVisible())
        show();
    raise();
}

HelpWindow_class::FocusKept::FocusKept()
    : active_(QApplication::activeWindow()), focus_(QApplication::focusWidget())
{
    ++g_focusKept;
}

HelpWindow_class::FocusKept::~FocusKept()
{
    --g_focusKept;
    if (active_ && QApplication::activeWindow() != active_)
        active_->activateWindow();
    if (focus_ && QApplication::focusWidget() != focus_)
        focus_->setFocus(Qt::OtherFocusReason);
}

String_class HelpWindow_class::TopicPage() const
{
    const QUrl source = topic_->source();
    if (source.isEmpty())
        return String_class();
    return String_class(platform::PathFromQt(QFileInfo(source.toLocalFile()).fileName()));
}

bool HelpWindow_class::IndexShown() const
{
    return !index_->source().isEmpty() && index_->isVisibleTo(this);
}
