/*
 * Keeps a list of trajectory files and plays them one after another through the virtual room,
 * using one RecordedSequence that the window owns and attaches to the room. The rows hold each
 * file's path, length and "broken" flag. total and endTimes, the running end time of each row, are
 * kept in step with the rows and are rebuilt after every reorder, deletion, duplication or length
 * change. currentItem points at the row loaded into the sequence and is cleared whenever that row
 * is deleted. A timer polls the room: when playback ends, ItemFinished picks the next item by the
 * Repeat, All and 1 switches, and while following MIDI time code the time is mapped through
 * endTimes to the item that should play. Lists are loaded and saved with PlaylistFile, and the
 * switches and entries are stored through the XML settings.
 */
#include "automation/TformPlaylist.h"

#include "automation/MIDIDispatcher.h"
#include "automation/RecordedSequence.h"
#include "automation/TformRecord.h"
#include "automation/TrajectoryFile.h"
#include "automation/TransportControls.h"
#include "platform/FileDialogs.h"
#include "platform/FileReading.h"
#include "platform/FileWriting.h"
#include "platform/OperatorMessages.h"
#include "platform/ProgramFolder.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVirtualRoom.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/FaceButton.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <iterator>
#include <mutex>

// Cleared by the destructor only while it still points at that window.
TformPlaylist *formPlaylist = nullptr;

namespace
{

constexpr int MainWidth = 332;
constexpr int MainHeight = 256;
// Every row has this height, which pairs with setUniformItemSizes in BuildPanel.
constexpr int ItemHeight = 16;
constexpr const char *WrongFile = "Wrong File!";
constexpr const char *TrajectoryFilter = "Vantrel Trajectory Files (*.vtf);;All Files (*)";
constexpr const char *PlaylistFilter = "Vantrel Playlist Files (*.vpf);;All Files (*)";

using TransportControls::SceneGuard;

// Draws a row: navy when selected, the current item white and bold, an item whose file could not
// be loaded red; the length right-aligned, the name cut with "..." to fit beside it.
class RowPainter : public QStyledItemDelegate
{
public:
    explicit RowPainter(TformPlaylist *window) : QStyledItemDelegate(window), window(window) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *row = window->RowAt(index.row());
        // Draws nothing for an index outside the rows.
        if (row == nullptr)
            return;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? QColor(0x00, 0x00, 0x80) : QColor(Qt::black));
        QFont font = option.font;
        const bool current = row == window->CurrentItem();
        font.setBold(current);
        painter->setFont(font);
        // The red of a broken row takes precedence over the white of the current row, and any
        // other row is green.
        painter->setPen(row->broken ? QColor(0xFF, 0x40, 0x40) : current ? QColor(Qt::white) : QColor(0x00, 0xFF, 0x00));
        const QFontMetrics metrics(font);
        // Half the row's spare height centres the text vertically and is reused as the left and
        // right inset. It is 0 when the font is taller than the row.
        const int margin = std::max(0, (option.rect.height() - metrics.height()) / 2);
        const QString length = QString::fromStdString(row->data.lengthText);
        const int lengthWidth = metrics.horizontalAdvance(length);
        const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, length);
        // The name gets what is left after the length and one more margin's gap. For example, with
        // a 316 px row and a margin of 1, the area is 314 px, and a 40 px length leaves 272 px for
        // the name.
        const int room = area.width() - lengthWidth - 2 * margin;
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, row->Fitted(metrics, font, room));
        painter->restore();
    }

    // A row is as wide as the list (the list stretches it): the name is fitted into the row, never
    // the row to the name, and the name is not measured for the layout.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(1, ItemHeight); }

private:
    TformPlaylist *window;
};

} // namespace

QString TformPlaylist::FittedName(const QString &name, const QFontMetrics &metrics, int width)
{
    // A name that fits is returned unchanged, without "...".
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // The longest start of the name that fits with "..." appended; a longer start never fits
    // where a shorter one does not, so the length is found by halving.
    qsizetype fits = 0;
    qsizetype tooLong = name.size();
    // Holds the rule that the first fits characters plus "..." fit and the first tooLong do not.
    // For example, with 10 characters the probes are 5, then 2 or 7, and so on, until the two
    // values are adjacent. If not even "..." fits, "..." alone is returned.
    while (tooLong - fits > 1)
    {
        const qsizetype middle = fits + (tooLong - fits) / 2;
        if (metrics.horizontalAdvance(name.first(middle) + "...") <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return name.first(fits) + "...";
}

const QString &TformPlaylist::Row::Fitted(const QFontMetrics &metrics, const QFont &font, int width)
{
    const QString name = text();
    // Refits only when the width, font or text changed, so repainting does not repeat the halving
    // search on every row. The returned reference stays valid until the next refit of this row.
    if (fit.width != width || fit.font != font || fit.name != name)
        fit = {name, font, width, FittedName(name, metrics, width)};
    return fit.fitted;
}

TformPlaylist::TformPlaylist(QWidget *owner)
    : TformGeneral(owner, "Trajectory Playlist"), timerRefresh(new QTimer(this)),
      sequence(std::make_unique<RecordedSequence>())
{
    setObjectName("formPlaylist");
    // The window's height is built from these two panel heights in UpdateHeight.
    panelHeights = {TitleHeight, MainHeight};
    panelWidths = {MainWidth};
    setFixedWidth(MainWidth);
    BuildPanel();
    timerRefresh->setInterval(RefreshMs);
    connect(timerRefresh, &QTimer::timeout, this, &TformPlaylist::timerRefreshTimer);
    // The window starts with "All" chosen, so one of the two play modes is on from the start.
    sAll->SetStateOn(true);
    UpdateHeight();
}

TformPlaylist::~TformPlaylist()
{
    // Stopping the timer first keeps a poll from running while the window is being torn down.
    timerRefresh->stop();
    if (virtualRoom != nullptr)
        virtualRoom->ReleaseSequence(sequence.get());
    if (formPlaylist == this)
        formPlaylist = nullptr;
}

void TformPlaylist::BuildPanel()
{
    using namespace ToolControls;
    using TransportControls::SpeedButton;
    QWidget *panel = panelMain;
    UsePanelPalette(panel);

    lName = Caption(panel, "New", QRect(8, 4, 316, 16), Qt::AlignLeft | Qt::AlignVCenter, true);
    lName->setObjectName("lName");

    pl = new QListWidget(panel);
    pl->setObjectName("pl");
    pl->setGeometry(8, 22, 316, 130);
    // Multiple selection lets delete and duplicate act on several rows at once.
    pl->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pl->setUniformItemSizes(true);
    pl->setItemDelegate(new RowPainter(this));
    pl->setStyleSheet("QListWidget { background: black; border: 1px solid #3A3F45; }");
    pl->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The list itself is watched for the Delete key and the context menu, and its viewport for the
    // mouse presses that drag rows.
    pl->installEventFilter(this);
    pl->viewport()->installEventFilter(this);
    connect(pl, &QListWidget::itemDoubleClicked, this, &TformPlaylist::plDblClick);

    // Only sbMIDI and sbPlay pass true, and only their checked state is read elsewhere in this
    // window.
    sbMIDI = SpeedButton(panel, "sbMIDI", QRect(8, 158, 20, 20), "Follow MIDI time code", true);
    sbPrev = SpeedButton(panel, "sbPrev", QRect(32, 158, 20, 20), "Previous", false);
    sbPlay = SpeedButton(panel, "sbPlay", QRect(54, 158, 20, 20), "Play", true);
    sbStop = SpeedButton(panel, "sbStop", QRect(76, 158, 20, 20), "Stop", false);
    sbNext = SpeedButton(panel, "sbNext", QRect(98, 158, 20, 20), "Next", false);
    connect(sbMIDI, &QToolButton::clicked, this, &TformPlaylist::sbMIDIClick);
    connect(sbPrev, &QToolButton::clicked, this, &TformPlaylist::sbPrevClick);
    connect(sbPlay, &QToolButton::clicked, this, &TformPlaylist::sbPlayClick);
    connect(sbStop, &QToolButton::clicked, this, &TformPlaylist::sbStopClick);
    connect(sbNext, &QToolButton::clicked, this, &TformPlaylist::sbNextClick);

    sRepeat = Switch(panel, "sRepeat", QRect(134, 160, 40, 16));
    sRepeat->setToolTip("Repeat");
    sAll = Switch(panel, "sAll", QRect(190, 160, 16, 16));
    labelAll = Caption(panel, "All", QRect(208, 158, 24, 20), Qt::AlignLeft | Qt::AlignVCenter);
    s1 = Switch(panel, "s1", QRect(240, 160, 16, 16));
    label1 = Caption(panel, "1", QRect(258, 158, 16, 20), Qt::AlignLeft | Qt::AlignVCenter);
    // Pressing the "All" or "1" text turns its switch on; see eventFilter.
    labelAll->installEventFilter(this);
    label1->installEventFilter(this);
    connect(sAll, &TQORSwitch::OnOn, this, &TformPlaylist::sAllOn);
    connect(s1, &TQORSwitch::OnOn, this, &TformPlaylist::s1On);
    connect(sAll, &TQORSwitch::OnOff, this, &TformPlaylist::sAllOff);
    connect(s1, &TQORSwitch::OnOff, this, &TformPlaylist::s1Off);

    slider = new TQORSlider(panel);
    slider->setObjectName("slider");
    slider->setGeometry(8, 184, 316, 20);
    slider->SetOrientation(soHorizontal);
    // The range stays 0..0 until an item is loaded, and LoadItemAt then sets the maximum to the
    // item's last point.
    slider->SetMin(0);
    slider->SetMax(0);
    slider->Loaded();
    connect(slider, &TQORSlider::OnChange, this, &TformPlaylist::sliderChange);

    Caption(panel, "Total time:", QRect(8, 208, 70, 16), Qt::AlignLeft | Qt::AlignVCenter);
    lTT = Caption(panel, "00:00", QRect(78, 208, 120, 16), Qt::AlignLeft | Qt::AlignVCenter);
    lTT->setObjectName("lTT");

    // The four file buttons share one row at y 230, 83 px apart.
    const auto button = [&](const char *name, const QString &caption, int x, void (TformPlaylist::*handler)())
    {
        auto *b = new FaceButton(caption, panel);
        b->setObjectName(name);
        b->setGeometry(x, 230, 55, 20);
        connect(b, &FaceButton::clicked, this, handler);
        return b;
    };
    bAdd = button("bAdd", "Add", 8, &TformPlaylist::bAddClick);
    bNew = button("bNew", "New", 91, &TformPlaylist::bNewClick);
    bLoad = button("bLoad", "Load", 174, &TformPlaylist::bLoadClick);
    bSave = button("bSave", "Save", 257, &TformPlaylist::bSaveClick);

    popupMenu = new QMenu(this);
    popupMenu->setObjectName("popupMenu");
    // Which actions are enabled is decided in popupMenuPopup each time the menu opens.
    Delete1 = popupMenu->addAction("Delete", this, &TformPlaylist::Delete1Click);
    Duplicate1 = popupMenu->addAction("Duplicate", this, &TformPlaylist::Duplicate1Click);
    OpeninTrajectoryEditor1 =
        popupMenu->addAction("Open in Trajectory Editor", this, &TformPlaylist::OpeninTrajectoryEditor1Click);
    connect(popupMenu, &QMenu::aboutToShow, this, &TformPlaylist::popupMenuPopup);
}

void TformPlaylist::UpdateHeight()
{
    // Without the main panel, the window shrinks to its title bar.
    setFixedHeight(panelHeights[0] + (panelMain->isHidden() ? 0 : panelHeights[1]));
    TformGeneral::UpdateHeight();
}

void TformPlaylist::ApplySkin()
{
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    slider->SetThumbBitmap(SkinBitmaps->Bitmap(u"thumb"));
    slider->SetRulerBitmap(SkinBitmaps->Bitmap(u"rulerH"));
    sRepeat->SetSwitchBitmap(SkinBitmaps->Bitmap(u"sRepeat"));
    sAll->SetSwitchBitmap(SkinBitmaps->Bitmap(u"sRadio"));
    s1->SetSwitchBitmap(SkinBitmaps->Bitmap(u"sRadio"));
    for (FaceButton *b : {bAdd, bNew, bLoad, bSave})
        b->SetFace(SkinBitmaps->Bitmap(u"bigButton"));
    ToolControls::SetGlyph(sbPlay, SkinBitmaps->Bitmap(u"playS"));
    ToolControls::SetGlyph(sbStop, SkinBitmaps->Bitmap(u"stopS"));
    ToolControls::SetGlyph(sbPrev, SkinBitmaps->Bitmap(u"revS"));
    ToolControls::SetGlyph(sbNext, SkinBitmaps->Bitmap(u"fwdS"));
    ToolControls::SetGlyph(sbMIDI, SkinBitmaps->Bitmap(u"midiS"));
}

// Settings

void TformPlaylist::LoadSettings(const XmlElement &element)
{
    const PlaylistSettings settings = PlaylistFile::ReadSettings(element);
    // Settings are appended to the rows already present, so both limits count the existing rows
    // and total. Both checks run before anything changes, so a throw leaves the list and switches
    // as they were.
    if (static_cast<std::size_t>(Count()) + settings.entries.size() > PlaylistFile::MaxItems)
        throw XmlError("formPlaylist: more items than a playlist holds");
    long long sum = total;
    for (const PlaylistEntry &entry : settings.entries)
        sum += entry.data.ticks;
    if (sum > PlaylistFile::MaxTicks)
        throw XmlError("formPlaylist: the items are longer than a playlist holds");
    sRepeat->SetStateOn(settings.repeat);
    // One of "All" and "1" is on.
    if (settings.one && !settings.all)
        s1->SetStateOn(true);
    else
        sAll->SetStateOn(true);
    for (const PlaylistEntry &entry : settings.entries)
    {
        // The stored name is used as it is, whereas bLoadClick passes its names through ItemName.
        pl->addItem(new Row(QString::fromStdString(entry.name), entry.data));
        total += entry.data.ticks;
        endTimes.push_back(25 * total);
    }
    ShowTotal();
}

void TformPlaylist::SaveSettings(XmlElement element)
{
    PlaylistSettings settings;
    settings.repeat = sRepeat->StateOn();
    settings.all = sAll->StateOn();
    settings.one = s1->StateOn();
    settings.entries = Entries();
    PlaylistFile::WriteSettings(element, settings);
}

// The list

TformPlaylist::Row *TformPlaylist::RowAt(int position) const
{
    // Out-of-range positions give nullptr. The cast holds because every item this window puts in
    // the list is a Row.
    return position >= 0 && position < pl->count() ? static_cast<Row *>(pl->item(position)) : nullptr;
}

int TformPlaylist::Count() const
{
    return pl->count();
}

int TformPlaylist::IndexOfItem(const Row *item) const
{
    // Linear search. It returns -1 for nullptr, which currentItem is whenever no row is current.
    for (int i = 0; i < pl->count(); ++i)
        if (pl->item(i) == item)
            return i;
    return -1;
}

std::vector<PlaylistEntry> TformPlaylist::Entries() const
{
    std::vector<PlaylistEntry> entries;
    for (int i = 0; i < pl->count(); ++i)
        entries.push_back({RowAt(i)->text().toStdString(), RowAt(i)->data});
    return entries;
}

// Strips the folder (after either kind of slash) and the last extension. For example,
// "a/b/take.2.vtf" becomes "take.2", and a name without a dot is unchanged.
std::string TformPlaylist::ItemName(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::filesystem::path TformPlaylist::TrajectoryFolder() const
{
    return ProgramFolder::File("trajectories");
}

void TformPlaylist::ShowTotal()
{
    lTT->setText(QString::fromStdString(RecordedSequence::FormatTicks(total, false)));
}

void TformPlaylist::SetTotalLength(int ticks)
{
    total = ticks;
    ShowTotal();
}

// Despite the name, it stores each row's end time: 25 times the running tick sum. For example,
// rows of 100 and 40 ticks give {2500, 3500} and a total of 140.
void TformPlaylist::RebuildStartTimes()
{
    endTimes.clear();
    int sum = 0;
    for (int i = 0; i < pl->count(); ++i)
    {
        sum += RowAt(i)->data.ticks;
        endTimes.push_back(25 * sum);
    }
    SetTotalLength(sum);
}

int TformPlaylist::ItemAtTime(long long raw) const
{
    if (endTimes.empty())
        return -1;
    // lower_bound finds the first row ending at or after raw. With {2500, 3500}, raw up to 2500
    // gives row 0, 2501..3500 gives row 1, and anything later is clamped to the last row.
    const auto before = std::lower_bound(endTimes.begin(), endTimes.end(), raw);
    return std::min(static_cast<int>(before - endTimes.begin()), static_cast<int>(endTimes.size()) - 1);
}

TformPlaylist::AddResult TformPlaylist::AddTrajectory(const std::filesystem::path &path)
{
    // The checks run in order: the row count, the path text, whether the file can be read, a
    // positive length, and finally whether the total stays within MaxTicks. Only the first and
    // last give Full.
    if (Count() >= PlaylistFile::MaxItems)
        return AddResult::Full;
    const std::string text = path.string();
    if (!PlaylistFile::ValidText(text))
        return AddResult::WrongFile;
    int points = 0;
    try
    {
        points = RecordedSequence::ReadLength(path);
    }
    catch (const std::exception &)
    {
        return AddResult::WrongFile;
    }
    if (points <= 0)
        return AddResult::WrongFile;
    if (total + static_cast<long long>(points) > PlaylistFile::MaxTicks)
        return AddResult::Full;
    // The row keeps the full path for reloading and shows the file name without its folder or
    // extension.
    pl->addItem(new Row(QString::fromStdString(ItemName(text)),
                        {text, RecordedSequence::FormatTicks(points, false), points}));
    total += points;
    // Appending keeps endTimes in step without a full rebuild.
    endTimes.push_back(25 * total);
    ShowTotal();
    return AddResult::Added;
}

void TformPlaylist::ReportFull(const std::vector<std::string> &notAdded)
{
    std::string text = "The playlist is full: it holds at most " + std::to_string(PlaylistFile::MaxItems) +
                       " trajectories and " +
                       RecordedSequence::FormatTicks(static_cast<int>(PlaylistFile::MaxTicks), false) +
                       " in all.";
    if (!notAdded.empty())
        text += "\n\nNot added:";
    for (const std::string &name : notAdded)
        text += "\n" + name;
    OperatorMessages::Current().Warning(text);
}

void TformPlaylist::ClearList()
{
    // pl->clear() deletes the rows, so the pointer is dropped first. total is left for the caller
    // to set, as bNewClick and bLoadClick do.
    currentItem = nullptr;
    pl->clear();
    endTimes.clear();
}

void TformPlaylist::SwapRows(int from, int to)
{
    if (from == to || RowAt(from) == nullptr || RowAt(to) == nullptr)
        return;
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    // The higher row is taken first so the lower index still refers to the same row. The rows are
    // taken out rather than deleted, so currentItem stays valid.
    QListWidgetItem *later = pl->takeItem(high);
    QListWidgetItem *earlier = pl->takeItem(low);
    pl->insertItem(low, later);
    pl->insertItem(high, earlier);
    // After the exchange, position `to` holds the row that was at `from`. For example, dragging
    // from 5 to 2 puts the old row 5 at 2, so the selection follows the dragged row.
    QListWidgetItem *moved = pl->item(to);
    pl->setCurrentItem(moved, QItemSelectionModel::ClearAndSelect);
    RebuildStartTimes();
}

void TformPlaylist::DeleteSelected()
{
    const QList<QListWidgetItem *> selected = pl->selectedItems();
    if (selected.isEmpty())
        return;
    for (QListWidgetItem *item : selected)
    {
        // The pointer is dropped before its row is deleted, so it never dangles.
        if (item == currentItem)
            currentItem = nullptr;
        delete item;
    }
    RebuildStartTimes();
}

void TformPlaylist::DuplicateSelected()
{
    std::vector<int> positions;
    for (const QListWidgetItem *item : pl->selectedItems())
        positions.push_back(pl->row(item));
    if (positions.empty())
        return;
    // Copies go as one block after the last selected row, in list order. Inserting only after
    // every source position keeps those positions valid while copying, so rows 1 and 3 give copies
    // at 4 and 5.
    std::sort(positions.begin(), positions.end());
    long long sum = total;
    for (int position : positions)
        sum += RowAt(position)->data.ticks;
    // Both limits are checked before any copy is inserted, so the list is either fully duplicated
    // or unchanged.
    if (static_cast<std::size_t>(Count()) + positions.size() > PlaylistFile::MaxItems ||
        sum > PlaylistFile::MaxTicks)
    {
        ReportFull({});
        return;
    }
    int at = positions.back() + 1;
    for (int position : positions)
    {
        const TrajectoryData &data = RowAt(position)->data;
        // The copy's name is derived again from the path rather than taken from the source row's
        // text.
        pl->insertItem(at++, new Row(QString::fromStdString(ItemName(data.path)), data));
    }
    RebuildStartTimes();
}

void TformPlaylist::SetItemTicks(Row *row, int ticks)
{
    // A length that is unchanged, invalid, or would push the total past MaxTicks leaves the row as
    // it was.
    if (ticks == row->data.ticks)
        return;
    const long long sum = static_cast<long long>(total) - row->data.ticks + ticks;
    if (!PlaylistFile::ValidTicks(ticks) || sum > PlaylistFile::MaxTicks)
        return;
    row->data.ticks = ticks;
    RebuildStartTimes();
}

// The current item and the scene

bool TformPlaylist::ReadItem(const TrajectoryData &data, RecordedSequence &loaded)
{
    try
    {
        if (!TrajectoryFile::DecodeFile(data.path, loaded))
            return false;
    }
    catch (const std::exception &)
    {
        return false;
    }
    // A file that decodes but has no points counts as unreadable.
    return loaded.PointCount() > 0;
}

void TformPlaylist::TakeOverVirtualRoom()
{
    // Stops the record window's transport and its MIDI following, so this window alone drives the
    // room.
    if (formRecord != nullptr)
    {
        if (formRecord->sbPlay->isChecked() || formRecord->sbRec->isChecked())
            formRecord->StopTransport();
        if (formRecord->sbMIDI->isChecked())
        {
            formRecord->sbMIDI->setChecked(false);
            formRecord->UpdateMidiMode();
        }
    }
    if (virtualRoom == nullptr)
        return;
    std::lock_guard guard(virtualRoom->SceneLock());
    // The sequence is attached under the scene lock, and only if the room is not already using it.
    if (virtualRoom->GetSequence() != sequence.get())
        virtualRoom->AttachSequence(sequence.get());
}

void TformPlaylist::SelectItem(int position)
{
    Row *row = RowAt(position);
    if (row == nullptr)
        return;
    currentItem = row;
    LoadItem(row);
    // Repaints so the bold current row moves to the new item.
    pl->viewport()->update();
}

void TformPlaylist::LoadItem(Row *item)
{
    LoadItemAt(item, std::nullopt);
}

void TformPlaylist::LoadItemAt(Row *item, std::optional<int> itemOffset)
{
    // The file is read first; only the swap is made under the scene lock, so that the scene tick
    // never sees a half-read trajectory.
    RecordedSequence loaded;
    const bool readable = ReadItem(item->data, loaded);
    // The flag and tooltip make the row draw red and say why.
    item->broken = !readable;
    item->setToolTip(readable ? QString() : QString(WrongFile));
    TakeOverVirtualRoom();
    int points = 0;
    {
        const auto guard = SceneGuard();
        if (readable)
            std::swap(*sequence, loaded);
        else
            sequence->Clear();
        sequence->Rewind();
        points = sequence->PointCount();
        // The time-code path gives an offset. It restarts the room's index and tells the
        // dispatcher where this item starts in the time code.
        if (itemOffset && virtualRoom != nullptr)
        {
            virtualRoom->ResetSequenceIndex();
            MIDIDispatcher::GetInstance()->SetItemOffset(*itemOffset);
        }
    }
    if (formVirtualRoom != nullptr)
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
    // Points 0 and 1 both give a slider range of 0..0.
    slider->SetMax(std::max(0, points - 1));
    SetSlider(0, false);
    if (readable)
    {
        item->data.lengthText = RecordedSequence::FormatTicks(points, false);
        // The length read from the file replaces the stored one, so the total and end times follow
        // the file as it now is.
        SetItemTicks(item, points);
    }
}

void TformPlaylist::SetSlider(int position, bool guarded)
{
    const bool was = sliderGuard;
    // A guarded position change is ignored by sliderChange, so positions shown by the timer or by
    // stop do not seek the room. The earlier value is restored so nested calls keep their own
    // setting.
    sliderGuard = guarded;
    slider->SetPosition(position);
    sliderGuard = was;
}

void TformPlaylist::sliderChange()
{
    // Acts only on the user's moves, and only while the room plays this window's sequence.
    if (sliderGuard || virtualRoom == nullptr || virtualRoom->GetSequence() != sequence.get())
        return;
    const int position = slider->Position();
    if (formVirtualRoom != nullptr && formVirtualRoom->ApplySequenceRoom(sequence.get(), false))
    {
        // Another room: only the trajectory's position moves, the scene's objects stay.
        std::lock_guard guard(virtualRoom->SceneLock());
        sequence->SeekTick(position);
    }
    else
        virtualRoom->SeekSequence(position);
}

// Transport

void TformPlaylist::Play()
{
    timerRefresh->stop();
    if (virtualRoom != nullptr)
        virtualRoom->StartPlayback();
    timerRefresh->start();
}

bool TformPlaylist::RefusedWhileSynced(QToolButton *pressed)
{
    if (!sbMIDI->isChecked())
        return false;
    // The time code decides what plays: the press changes nothing, not even the button.
    if (pressed != nullptr)
        pressed->setChecked(false);
    return true;
}

void TformPlaylist::sbPlayClick()
{
    if (RefusedWhileSynced(sbPlay))
        return;
    // Unchecking Play stops, and with no rows the button is turned back off.
    if (!sbPlay->isChecked())
    {
        StopPlayback();
        return;
    }
    if (pl->count() == 0)
    {
        sbPlay->setChecked(false);
        return;
    }
    TakeOverVirtualRoom();
    const int current = IndexOfItem(currentItem);
    // With no current item, the first row plays. At the end of the item, the next row plays,
    // wrapping to the first. Otherwise the current item resumes, and its room is applied again.
    if (current < 0)
        SelectItem(0);
    else if (slider->Position() >= slider->Max())
        SelectItem((current + 1) % pl->count());
    else if (formVirtualRoom != nullptr)
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
    if (formVirtualRoom != nullptr)
        formVirtualRoom->Lock();
    Play();
}

void TformPlaylist::StopPlayback()
{
    timerRefresh->stop();
    int tick = 0;
    if (virtualRoom != nullptr)
    {
        std::lock_guard guard(virtualRoom->SceneLock());
        virtualRoom->StopSequence();
        // The tick is read under the scene lock, then shown guarded so the slider does not seek.
        tick = sequence->CurrentTick();
    }
    sbPlay->setChecked(false);
    SetSlider(tick, true);
    if (formVirtualRoom != nullptr)
        formVirtualRoom->Unlock();
}

void TformPlaylist::sbStopClick()
{
    if (!RefusedWhileSynced(nullptr))
        StopPlayback();
}

void TformPlaylist::Move(int step)
{
    const int current = IndexOfItem(currentItem);
    if (current < 0 || RefusedWhileSynced(nullptr))
        return;
    const bool wasPlaying = virtualRoom != nullptr && virtualRoom->IsPlaying();
    timerRefresh->stop();
    const int count = pl->count();
    // Wraps both ways. For example, with 3 rows and current 0, a step of -1 gives ((-1 % 3) + 3) %
    // 3 = 2.
    SelectItem(((current + step) % count + count) % count);
    // Playback resumes only if it was running, so stepping while stopped just loads the item.
    if (wasPlaying)
        Play();
}

void TformPlaylist::sbPrevClick()
{
    Move(-1);
}

void TformPlaylist::sbNextClick()
{
    Move(+1);
}

void TformPlaylist::plDblClick(QListWidgetItem *item)
{
    if (item == nullptr || RefusedWhileSynced(nullptr))
        return;
    const bool wasPlaying = virtualRoom != nullptr && virtualRoom->IsPlaying();
    timerRefresh->stop();
    SelectItem(pl->row(item));
    if (wasPlaying)
        Play();
}

void TformPlaylist::ItemFinished()
{
    const int current = IndexOfItem(currentItem);
    const int count = pl->count();
    // Without Repeat: with "1" on, or after the last row, playback stops; otherwise the next row
    // plays. With Repeat: "1" replays the same item from tick 0, and "All" moves to the next row,
    // wrapping to the first.
    if (!sRepeat->StateOn())
    {
        if (s1->StateOn() || current < 0 || current + 1 >= count)
        {
            StopPlayback();
            return;
        }
        SelectItem(current + 1);
        Play();
        return;
    }
    if (current < 0)
    {
        StopPlayback();
        return;
    }
    if (s1->StateOn())
    {
        if (virtualRoom != nullptr)
            virtualRoom->SeekSequence(0);
    }
    else
        SelectItem((current + 1) % count);
    Play();
}

void TformPlaylist::timerRefreshTimer()
{
    if (virtualRoom == nullptr)
        return;
    // A room that has stopped on its own, and is not following the time code, means the item has
    // ended.
    if (!virtualRoom->IsPlaying() && !virtualRoom->IsSynced())
    {
        ItemFinished();
        return;
    }
    MIDIDispatcher &midi = *MIDIDispatcher::GetInstance();
    int time = 0;
    if (virtualRoom->IsSynced() && pl->count() > 0 && midi.GetTime(time))
    {
        // The dispatcher's item offset is subtracted before looking up which row the time falls
        // in.
        const long long raw = static_cast<long long>(time) - midi.GetItemOffset();
        const int k = ItemAtTime(raw);
        // The offset is minus the end time of the row before. For example, with {2500, 3500} and
        // raw 3000, k is 1 and the offset is -2500.
        const int offset = k > 0 ? -endTimes[static_cast<std::size_t>(k) - 1] : 0;
        if (RowAt(k) != currentItem)
        {
            currentItem = RowAt(k);
            LoadItemAt(currentItem, offset);
            pl->viewport()->update();
        }
        else
            midi.SetItemOffset(offset);
    }
    int tick = 0;
    {
        std::lock_guard guard(virtualRoom->SceneLock());
        tick = sequence->CurrentTick();
    }
    // Guarded, so showing the playing position does not seek.
    SetSlider(tick, true);
}

void TformPlaylist::sbMIDIClick()
{
    UpdateSyncMode();
}

void TformPlaylist::UpdateSyncMode()
{
    const bool following = sbMIDI->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{sbPlay, sbStop, sbPrev, sbNext, sRepeat, sAll, s1})
        control->setEnabled(!following);
    if (following)
    {
        TakeOverVirtualRoom();
        if (formVirtualRoom != nullptr)
            formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
        // StopPlayback unlocks the room window, so the lock is taken after it.
        StopPlayback();
        if (formVirtualRoom != nullptr)
            formVirtualRoom->Lock();
        if (virtualRoom != nullptr)
            virtualRoom->SyncOn();
    }
    else
    {
        if (formVirtualRoom != nullptr)
            formVirtualRoom->Unlock();
        if (virtualRoom != nullptr)
            virtualRoom->SyncOff();
    }
    // Each change of mode starts the time code from offset 0. The timer runs only while following,
    // because it is what maps the time code to items.
    MIDIDispatcher::GetInstance()->SetItemOffset(0);
    if (following)
        timerRefresh->start();
    else
        timerRefresh->stop();
}

void TformPlaylist::StopTimer()
{
    timerRefresh->stop();
}

// "All" and "1": one of them is on, and it cannot be clicked off.

void TformPlaylist::sAllOn()
{
    // Turning one switch on turns the other off and stops the active one from being clicked off.
    // The Off handlers make a switch clickable again, so the pair behaves as radio buttons.
    s1->SetStateOn(false);
    sAll->SetActive(false);
}

void TformPlaylist::s1On()
{
    sAll->SetStateOn(false);
    s1->SetActive(false);
}

void TformPlaylist::sAllOff()
{
    sAll->SetActive(true);
}

void TformPlaylist::s1Off()
{
    s1->SetActive(true);
}

// Files

void TformPlaylist::bAddClick()
{
    // A full list takes nothing: it says so before a file is chosen.
    if (Count() >= PlaylistFile::MaxItems)
    {
        ReportFull({});
        return;
    }
    const std::vector<std::filesystem::path> chosen =
        FileDialogs::Current().OpenFileNames("Add Trajectories", TrajectoryFolder(), TrajectoryFilter);
    std::string skipped;
    std::vector<std::string> notAdded;
    // Each file is tried even after one does not fit, because a shorter file may still fit within
    // the time limit.
    for (const std::filesystem::path &path : chosen)
        switch (AddTrajectory(path))
        {
        case AddResult::Added:
            break;
        case AddResult::WrongFile:
            skipped += "\n" + path.filename().string();
            break;
        case AddResult::Full:
            notAdded.push_back(path.filename().string());
            break;
        }
    if (!skipped.empty())
        OperatorMessages::Current().Error(std::string(WrongFile) + "\n" + skipped);
    if (!notAdded.empty())
        ReportFull(notAdded);
}

void TformPlaylist::bNewClick()
{
    ClearList();
    lName->setText("New");
    SetTotalLength(0);
    // Clearing the path stops Load and Save from suggesting the last playlist's file or folder.
    listFile.clear();
}

void TformPlaylist::bLoadClick()
{
    const std::optional<std::filesystem::path> chosen = FileDialogs::Current().OpenFileName(
        "Load Playlist", listFile.empty() ? TrajectoryFolder() : listFile.parent_path(), PlaylistFilter);
    if (!chosen)
        return;
    std::vector<PlaylistEntry> entries;
    try
    {
        // A FIFO or a device is refused at once rather than waited on.
        std::string bytes;
        if (!FileReading::ReadRegularFile(*chosen, PlaylistFile::MaxFileSize, bytes))
            throw std::runtime_error("cannot read the playlist");
        // The file is decoded before the list is cleared, so a failed load keeps the current list.
        entries = PlaylistFile::Decode(
            std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
    }
    catch (const std::exception &)
    {
        OperatorMessages::Current().Error(WrongFile);
        return;
    }
    ClearList();
    int sum = 0;
    for (const PlaylistEntry &entry : entries)
    {
        pl->addItem(new Row(QString::fromStdString(ItemName(entry.name)), entry.data));
        sum += entry.data.ticks;
        endTimes.push_back(25 * sum);
    }
    SetTotalLength(sum);
    listFile = *chosen;
    lName->setText(QString::fromStdString(ItemName(chosen->string())));
}

void TformPlaylist::bSaveClick()
{
    const std::optional<std::filesystem::path> chosen =
        FileDialogs::Current().SaveFileName("Save Playlist", TrajectoryFolder(), PlaylistFilter, "vpf", listFile);
    if (!chosen)
        return;
    try
    {
        const std::vector<std::uint8_t> bytes = PlaylistFile::Encode(Entries());
        // The bytes go first to a temporary file beside the target, which then replaces it. On
        // failure, listFile and the shown name are kept.
        FileWriting::ReplaceFile(*chosen, FileWriting::TemporaryBeside(*chosen),
                                 std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    }
    catch (const std::exception &error)
    {
        // The writer's reason names the file (a link, a folder or a FIFO in its place, a full disk).
        OperatorMessages::Current().Error(std::string(WrongFile) + "\n\n" + error.what());
        return;
    }
    listFile = *chosen;
    lName->setText(QString::fromStdString(ItemName(chosen->string())));
}

// List editing

void TformPlaylist::Delete1Click()
{
    DeleteSelected();
}

void TformPlaylist::Duplicate1Click()
{
    DuplicateSelected();
}

void TformPlaylist::popupMenuPopup()
{
    // Delete and Duplicate need a selection, and opening in the editor needs a current row.
    const bool selected = !pl->selectedItems().isEmpty();
    Delete1->setEnabled(selected);
    Duplicate1->setEnabled(selected);
    OpeninTrajectoryEditor1->setEnabled(pl->currentItem() != nullptr);
}

void TformPlaylist::OpeninTrajectoryEditor1Click()
{
    const auto *row = static_cast<const Row *>(pl->currentItem());
    if (row == nullptr || formRecord == nullptr)
        return;
    formRecord->ShowAndFlash();
    // The record window is shown first, then opens the row's file.
    formRecord->OpenFile(row->data.path);
}

bool TformPlaylist::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == labelAll || watched == label1)
    {
        TQORSwitch *target = watched == labelAll ? sAll : s1;
        if (event->type() == QEvent::MouseButtonPress && target->isEnabled())
            target->SetStateOn(true);
        return TformGeneral::eventFilter(watched, event);
    }
    if (watched == pl && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
    {
        DeleteSelected();
        // The keypress is consumed, so the list does not act on Delete itself.
        return true;
    }
    if (watched == pl && event->type() == QEvent::ContextMenu)
    {
        popupMenu->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (watched == pl->viewport())
    {
        // Dragging a row over another exchanges the two.
        switch (event->type())
        {
        case QEvent::MouseButtonPress:
        {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A drag starts only from a plain left press on a row. Any other press, or a press off
            // the rows, sets -1.
            dragIndex = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier
                            ? pl->row(pl->itemAt(mouse->position().toPoint()))
                            : -1;
            break;
        }
        case QEvent::MouseMove:
        {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (dragIndex >= 0 && (mouse->buttons() & Qt::LeftButton))
            {
                const int over = pl->row(pl->itemAt(mouse->position().toPoint()));
                if (over >= 0 && over != dragIndex)
                {
                    SwapRows(dragIndex, over);
                    // The drag follows the row to its new place, so a long drag moves it one
                    // position at a time.
                    dragIndex = over;
                }
                // Consumed while dragging, so the list's own drag-selection does not also react.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            dragIndex = -1;
            break;
        default:
            break;
        }
    }
    return TformGeneral::eventFilter(watched, event);
}
