#pragma once

#include <QTextBrowser>
#include <cstdint>

// A text browser of the help window that reads its pages, style sheets and pictures through the
// one file reader: a FIFO or device in a page's place is refused rather than waited on, and no
// file larger than MaxFileSize is read.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    // Far above any help page or picture.
    static constexpr std::uintmax_t MaxFileSize = std::uintmax_t{16} << 20;

    explicit HelpBrowser(QWidget *parent = nullptr) : QTextBrowser(parent) {}

    QVariant loadResource(int type, const QUrl &name) override;
};
