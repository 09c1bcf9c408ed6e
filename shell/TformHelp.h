#pragma once

#include <QWidget>
#include <filesystem>
#include <string>

class QTextBrowser;
class QToolButton;
class QUrl;

// The program's help window: the HTML pages under help/ in the program folder, with the contents
// on the left and the page on the right. Context numbers name topics: context 1 is the main
// window.
class TformHelp : public QWidget
{
    Q_OBJECT

public:
    explicit TformHelp(QWidget *parent = nullptr);

    // Shows the contents and the welcome page.
    void ShowContents();
    // Shows the topic of a context number; an unknown number shows the contents.
    void ShowContext(int context);
    // The page of a context number; empty for an unknown number.
    static std::string PageOfContext(int context);

    QTextBrowser *contents;
    QTextBrowser *page;

private:
    void ShowPage(const std::string &name);
    void OpenLink(const QUrl &url);
    void UpdateButtons();

    std::filesystem::path folder;
    QToolButton *buttonBack;
    QToolButton *buttonForward;
    QToolButton *buttonContents;
};
