#pragma once

#include <QFlags>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

enum TPanelStyle
{
    psNone = 0,     // plain panel: raised bevel and centred caption
    psTitleBar = 1, // wallpaper in three columns, the middle one repeated
    psPanel = 2,    // wallpaper as a 10-pixel frame around a tiled centre
};

// The edges of a psPanel wallpaper that get the wallpaper's border; an edge left out is covered
// by the tiled centre, so panels side by side join seamlessly. Bit values as stored: 1, 2, 4, 8.
enum TPanelEdge
{
    peLeft = 0x1,
    peTop = 0x2,
    peRight = 0x4,
    peBottom = 0x8,
};
Q_DECLARE_FLAGS(TPanelEdges, TPanelEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPanelEdges)

// The container every tool window is built from. It paints its skin wallpaper (as a title bar or
// as a nine-slice frame), and the left button drags its window by its free area: the top-level
// window of DragControl when set, else the panel's own top-level window. The move starts once the
// pointer has gone the platform's drag distance from the press, so that a click or a double click
// stays a click; the other buttons never move the window. OnMouseDown fires on every press, before
// anything else. Controls placed on the panel take their own presses.
class TQORPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TQORPanel(QWidget *parent = nullptr);
    ~TQORPanel() override;

    const QImage &GetWallpaperBitmap() const { return wallpaper; }
    void SetWallpaperBitmap(const QImage &image);
    TPanelStyle PanelStyle() const { return panelStyle; }
    void SetPanelStyle(TPanelStyle value);
    TPanelEdges PanelEdges() const { return panelEdges; }
    void SetPanelEdges(TPanelEdges value);
    bool DragParent() const { return dragParent; }
    void SetDragParent(bool value) { dragParent = value; }
    QWidget *DragControl() const { return dragControl; }
    void SetDragControl(QWidget *value) { dragControl = value; }
    const QString &Caption() const { return caption; }
    void SetCaption(const QString &value);
    int BevelWidth() const { return bevelWidth; }
    void SetBevelWidth(int value);

    // The layout step after the properties are set.
    void Loaded();

    // The wallpaper laid out at a size. Empty for an empty wallpaper; transparent where the style
    // draws nothing (psNone, a title-bar wallpaper under 4 pixels wide, a panel wallpaper under
    // 21 x 21, whose centre tile would be empty).
    static QImage DrawWallpaper(const QImage &wallpaper, QSize size, TPanelStyle style, TPanelEdges edges);

    // The window a press on the panel moves.
    QWidget *DragTarget() const;

signals:
    void OnMouseDown(TQORPanel *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void WallpaperBitmapOnChange();
    // Hands the move to the window system, or moves the window here where it cannot take it.
    void StartDrag(QMouseEvent *event);

    QImage wallpaper;
    QImage image;
    TPanelStyle panelStyle = psNone;
    TPanelEdges panelEdges;
    TPanelEdges edgesDrawn;
    bool dragParent = true;
    QPointer<QWidget> dragControl;
    QString caption;
    int bevelWidth = 1;
    // A left press that becomes a drag once the pointer has gone the drag distance.
    bool dragArmed = false;
    QPoint pressGlobal;
    // A move done here where the window system cannot take it over.
    QPointer<QWidget> movedWindow;
    QPoint moveStartWindow;
};
