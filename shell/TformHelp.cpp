/*
 * Builds the help window: a contents browser and a page browser side by side, under Back, Forward
 * and Contents buttons, both reading HTML from the help folder beside the program. Every page
 * request goes through ShowPage. It checks the file with Readable before handing it to the page
 * browser, falls back to a built-in notice, then brings the window forward. Links clicked in
 * either browser go to OpenLink, which sends web and mail links to the desktop and loads
 * everything else in the page browser. The page browser's history signals keep the Back and
 * Forward buttons current.
 */
#include "shell/TformHelp.h"

#include "platform/FileReading.h"
#include "platform/ProgramFolder.h"
#include "shell/HelpBrowser.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <map>

namespace
{

// PageOfContext looks context numbers up here; any number not listed gives an empty name, so
// ShowContext loads index.html instead.
const std::map<int, std::string> contextPages = {
    {1, "main-window.html"},
};

// Put in the page pane in place of any page that Readable rejects, so a missing or oversized file
// gives a message rather than an empty pane.
const QString missingHelp =
    QStringLiteral("<h2>Help not found</h2><p>The help pages are missing from the folder "
                   "<code>help</code> beside the program. Reinstalling the program restores them.</p>");

// A page the browser can read: a regular file within the limit, not a FIFO or folder.
bool Readable(const std::filesystem::path &file)
{
    // Only the result of the open is used; nothing is read from the file here.
    FileReading::RegularFile page;
    return page.Open(file, HelpBrowser::MaxFileSize);
}

} // namespace

TformHelp::TformHelp(QWidget *parent)
    : QWidget(parent, Qt::Window), contents(new HelpBrowser(this)), page(new HelpBrowser(this)),
      folder(ProgramFolder::File("help")), buttonBack(new QToolButton(this)),
      buttonForward(new QToolButton(this)), buttonContents(new QToolButton(this))
{
    setObjectName("formHelp");
    setWindowTitle("Vantrel 418 Help");
    resize(860, 600);

    buttonBack->setText("Back");
    buttonBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    buttonForward->setText("Forward");
    buttonForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    buttonContents->setText("Contents");
    buttonContents->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    for (QToolButton *button : {buttonBack, buttonForward, buttonContents})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Relative links and images in the pages resolve against the help folder.
    const QStringList searchPaths{QString::fromStdString(folder.string())};
    for (QTextBrowser *browser : {contents, page})
    {
        browser->setSearchPaths(searchPaths);
        // With automatic opening off, every click reaches OpenLink, so a link clicked in the
        // contents pane opens in the page pane.
        browser->setOpenLinks(false);
        connect(browser, &QTextBrowser::anchorClicked, this, &TformHelp::OpenLink);
    }
    // Both history signals lead to the same refresh, which reads both states from the page
    // browser.
    connect(page, &QTextBrowser::backwardAvailable, this, &TformHelp::UpdateButtons);
    connect(page, &QTextBrowser::forwardAvailable, this, &TformHelp::UpdateButtons);
    connect(buttonBack, &QToolButton::clicked, page, &QTextBrowser::backward);
    connect(buttonForward, &QToolButton::clicked, page, &QTextBrowser::forward);
    connect(buttonContents, &QToolButton::clicked, this, &TformHelp::ShowContents);

    auto *tools = new QHBoxLayout();
    tools->addWidget(buttonBack);
    tools->addWidget(buttonForward);
    tools->addWidget(buttonContents);
    tools->addStretch();
    auto *splitter = new QSplitter(this);
    splitter->addWidget(contents);
    splitter->addWidget(page);
    // Only the page pane grows when the window is resized; 200 and 660 split the initial 860
    // width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 660});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(tools);
    layout->addWidget(splitter, 1);

    // When contents.html is not readable the contents pane stays empty; the page pane shows the
    // notice only once a page is asked for.
    if (Readable(folder / "contents.html"))
        contents->setSource(QUrl::fromLocalFile(QString::fromStdString((folder / "contents.html").string())));
    // The page browser has no history yet, so both buttons start disabled.
    UpdateButtons();
}

std::string TformHelp::PageOfContext(int context)
{
    const auto found = contextPages.find(context);
    return found == contextPages.end() ? std::string() : found->second;
}

void TformHelp::ShowContents()
{
    ShowPage("index.html");
}

void TformHelp::ShowContext(int context)
{
    const std::string name = PageOfContext(context);
    // Example: context 1 loads main-window.html; a number not in the map, such as 7, gives an
    // empty name and loads index.html.
    ShowPage(name.empty() ? "index.html" : name);
}

void TformHelp::ShowPage(const std::string &name)
{
    const std::filesystem::path file = folder / name;
    if (Readable(file))
        page->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    else
        page->setHtml(missingHelp);
    // Raises and activates as well as shows, so a help request brings an already open window to
    // the front.
    show();
    raise();
    activateWindow();
}

void TformHelp::OpenLink(const QUrl &url)
{
    // Web and mail links leave the program; every other URL, including relative page links, is
    // loaded in the page pane and enters its history.
    if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto")
    {
        QDesktopServices::openUrl(url);
        return;
    }
    page->setSource(url);
}

void TformHelp::UpdateButtons()
{
    buttonBack->setEnabled(page->isBackwardAvailable());
    buttonForward->setEnabled(page->isForwardAvailable());
}
