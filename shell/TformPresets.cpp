/*
 * Keeps one preset file as an XML document in memory. The constructor loads it and lists each
 * child that Listed accepts, keeping elements aligned with the list rows. Save, Load and Delete go
 * by name or selection through that alignment and work on the in-memory document, setting changed
 * on success. The file is written only when the dialog is destroyed.
 */
#include "shell/TformPresets.h"

#include "platform/FileWriting.h"
#include "platform/OperatorMessages.h"
#include "shell/NameValidator.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>

TformPresets::TformPresets(QWidget *owner, const QString &caption, std::filesystem::path file,
                           PresetCallback reader, PresetCallback writer)
    : QDialog(owner), listBoxNames(new QListWidget(this)), editName(new QLineEdit(this)),
      buttonSave(new QPushButton("Save", this)), buttonLoad(new QPushButton("Load", this)),
      buttonDelete(new QPushButton("Delete", this)), buttonClose(new QPushButton("Close", this)),
      fileName(std::move(file)), loadPreset(std::move(reader)), savePreset(std::move(writer))
{
    setObjectName("formPresets");
    setWindowTitle(caption);
    listBoxNames->setObjectName("listBoxNames");
    listBoxNames->setSelectionMode(QAbstractItemView::SingleSelection);
    editName->setObjectName("editName");
    editName->setPlaceholderText("Preset name");
    editName->setValidator(new NameValidator(editName));
    editName->setMaxLength(MaxNameLength);
    buttonSave->setObjectName("buttonSave");
    buttonLoad->setObjectName("buttonLoad");
    buttonDelete->setObjectName("buttonDelete");
    buttonClose->setObjectName("buttonClose");

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setHorizontalSpacing(10);
    layout->addWidget(listBoxNames, 0, 0, 5, 2);
    layout->addWidget(buttonSave, 0, 2);
    layout->addWidget(buttonLoad, 1, 2);
    layout->addWidget(buttonDelete, 2, 2);
    layout->setRowStretch(3, 1);
    layout->addWidget(buttonClose, 4, 2);
    layout->addWidget(new QLabel("Name:", this), 5, 0);
    layout->addWidget(editName, 5, 1, 1, 2);
    layout->setColumnStretch(1, 1);
    setFixedSize(330, 260);

    connect(buttonSave, &QPushButton::clicked, this, &TformPresets::buttonSaveClick);
    connect(buttonLoad, &QPushButton::clicked, this, &TformPresets::buttonLoadClick);
    connect(buttonDelete, &QPushButton::clicked, this, &TformPresets::buttonDeleteClick);
    connect(buttonClose, &QPushButton::clicked, this, &TformPresets::buttonCloseClick);
    connect(listBoxNames, &QListWidget::itemClicked, this, &TformPresets::listBoxNamesClick);
    connect(listBoxNames, &QListWidget::itemDoubleClicked, this, &TformPresets::listBoxNamesDblClick);

    std::error_code ignored;
    // A missing file is not unreadable; only a file that exists and fails to load is later kept
    // aside.
    unreadable = !xml.LoadFile(fileName, XmlFormat::Presets) && std::filesystem::exists(fileName, ignored);
    // A missing or unreadable file leaves no root, so an empty "presets" root is made to save
    // into.
    if (xml.Root().IsNull())
        xml.CreateRoot("presets");
    // A child without a usable name cannot be chosen by name: it stays in the file, unlisted.
    for (const XmlElement &preset : xml.Root().Children())
        if (Listed(preset))
            AddItem(preset);
}

TformPresets::~TformPresets()
{
    FormDestroy();
}

void TformPresets::FormDestroy()
{
    // Nothing is written unless a save or delete succeeded.
    if (!changed)
        return;
    try
    {
        std::filesystem::create_directories(fileName.parent_path());
        if (unreadable)
        {
            // The damaged file is moved aside before the replacement is written, so its content is
            // not lost.
            const std::filesystem::path kept = FileWriting::KeepAside(fileName);
            unreadable = false;
            OperatorMessages::Current().Warning("The preset file " + fileName.filename().string() +
                                                " could not be read. It is kept as " +
                                                kept.filename().string() + ".");
        }
        // The document is written beside the file first and then replaces it.
        xml.SaveFileReplacing(fileName, FileWriting::TemporaryBeside(fileName));
    }
    catch (const std::exception &error)
    {
        OperatorMessages::Current().Warning(std::string("The presets could not be saved: ") + error.what());
    }
}

bool TformPresets::Listed(const XmlElement &preset)
{
    if (!preset.HasAttribute("name"))
        return false;
    const std::string name = preset.Attribute("name");
    if (XmlElement::HasControlCharacter(name))
        return false;
    // A UTF-16 unit takes one to three bytes of UTF-8: only a name between the two bounds is
    // counted.
    constexpr std::size_t units = MaxNameLength;
    // At most 32767 bytes always fits. Over 98301 bytes (three times the limit) never fits.
    // Between the bounds the name is converted and counted, for example a name of 40000 bytes.
    if (name.size() <= units)
        return true;
    return name.size() <= 3 * units && QString::fromStdString(name).size() <= MaxNameLength;
}

void TformPresets::AddItem(const XmlElement &preset)
{
    listBoxNames->addItem(QString::fromStdString(preset.Attribute("name")));
    // Every list item is paired with one entry here; buttonDeleteClick removes both at the same
    // row.
    elements.push_back(preset);
}

XmlElement TformPresets::SelectedElement() const
{
    const int row = listBoxNames->currentRow();
    // The current row can stay set after the selection is cleared, so both the row and its
    // selection are checked.
    if (row < 0 || static_cast<std::size_t>(row) >= elements.size() || !listBoxNames->item(row)->isSelected())
        return XmlElement();
    return elements[static_cast<std::size_t>(row)];
}

void TformPresets::buttonSaveClick()
{
    const QString name = editName->text();
    if (name.isEmpty())
    {
        OperatorMessages::Current().Information("Please give a name for preset to save.");
        return;
    }
    // MatchFixedString compares without regard to case, so "Vocal" overwrites an existing "vocal".
    const QList<QListWidgetItem *> found = listBoxNames->findItems(name, Qt::MatchFixedString);
    if (found.isEmpty())
    {
        // The element is added before the writer runs and removed if it throws, so a failed save
        // leaves no empty preset.
        XmlElement preset = xml.Root().Add("preset");
        preset.SetAttribute("name", name.toStdString());
        try
        {
            savePreset(preset);
        }
        catch (const std::exception &error)
        {
            xml.Root().Remove(preset);
            OperatorMessages::Current().Warning(std::string("The preset could not be saved: ") +
                                                error.what());
            return;
        }
        AddItem(preset);
        changed = true;
        return;
    }

    XmlElement preset = elements[static_cast<std::size_t>(listBoxNames->row(found.front()))];
    if (!OperatorMessages::Current().Confirm("Preset " + preset.Attribute("name") +
                                             " already exists.\nDo you want to overwrite it?"))
        return;
    // What the preset held, to put back when the writer fails.
    XmlDocument before;
    // The old children are copied into a separate document, so the writer fills an emptied element
    // and a failure can restore them.
    XmlElement kept = before.CreateRoot("preset");
    for (pugi::xml_node child : preset.Node().children())
        kept.Node().append_copy(child);
    preset.RemoveChildren();
    try
    {
        savePreset(preset);
    }
    catch (const std::exception &error)
    {
        preset.RemoveChildren();
        for (pugi::xml_node child : kept.Node().children())
            preset.Node().append_copy(child);
        OperatorMessages::Current().Warning(std::string("The preset could not be saved: ") + error.what());
        return;
    }
    changed = true;
}

void TformPresets::buttonLoadClick()
{
    const XmlElement preset = SelectedElement();
    if (preset.IsNull())
    {
        OperatorMessages::Current().Information("No element is selected.");
        return;
    }
    try
    {
        // A failing reader becomes a warning; the dialog stays open.
        loadPreset(preset);
    }
    catch (const std::exception &error)
    {
        OperatorMessages::Current().Warning(std::string("The preset could not be loaded: ") + error.what());
    }
    // The reader may have brought always-on-top tool windows up.
    raise();
    activateWindow();
}

void TformPresets::buttonDeleteClick()
{
    const XmlElement preset = SelectedElement();
    if (preset.IsNull())
    {
        OperatorMessages::Current().Information("No element is selected.");
        return;
    }
    if (!OperatorMessages::Current().Confirm("Are you sure you want to delete " + preset.Attribute("name") +
                                             " presets?"))
        return;
    // The row is read before removal; the list and elements share it.
    const int row = listBoxNames->currentRow();
    xml.Root().Remove(preset);
    elements.erase(elements.begin() + row);
    // takeItem hands the item over without freeing it, so it is deleted here.
    delete listBoxNames->takeItem(row);
    editName->clear();
    changed = true;
}

void TformPresets::buttonCloseClick()
{
    accept();
}

void TformPresets::listBoxNamesClick()
{
    if (const QListWidgetItem *item = listBoxNames->currentItem())
        editName->setText(item->text());
}

void TformPresets::listBoxNamesDblClick()
{
    buttonLoadClick();
}
