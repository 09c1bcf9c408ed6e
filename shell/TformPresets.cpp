#include "shell/TformPresets.h"

#include "platform/OperatorMessages.h"

#include <QGridLayout>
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
    setWindowTitle(caption);
    setFixedSize(320, 260);
    listBoxNames->setObjectName("listBoxNames");
    editName->setObjectName("editName");
    editName->setPlaceholderText("Preset name");
    auto *layout = new QGridLayout(this);
    layout->addWidget(listBoxNames, 0, 0, 5, 1);
    layout->addWidget(buttonSave, 0, 1);
    layout->addWidget(buttonLoad, 1, 1);
    layout->addWidget(buttonDelete, 2, 1);
    layout->setRowStretch(3, 1);
    layout->addWidget(buttonClose, 4, 1);
    layout->addWidget(editName, 5, 0, 1, 2);
    connect(buttonSave, &QPushButton::clicked, this, &TformPresets::buttonSaveClick);
    connect(buttonLoad, &QPushButton::clicked, this, &TformPresets::buttonLoadClick);
    connect(buttonDelete, &QPushButton::clicked, this, &TformPresets::buttonDeleteClick);
    connect(buttonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(listBoxNames, &QListWidget::itemClicked, this, &TformPresets::listBoxNamesClick);
    connect(listBoxNames, &QListWidget::itemDoubleClicked, this, &TformPresets::buttonLoadClick);

    xml.LoadFileOrEmpty(fileName, "presets");
    FillList();
}

TformPresets::~TformPresets()
{
    if (!changed)
        return;
    try
    {
        std::filesystem::create_directories(fileName.parent_path());
        xml.SaveFileReplacing(fileName, fileName.string() + ".$$$");
    }
    catch (const std::exception &error)
    {
        OperatorMessages::Current().Warning(std::string("The presets could not be saved: ") + error.what());
    }
}

void TformPresets::FillList()
{
    listBoxNames->clear();
    for (const XmlElement &preset : xml.Root().Children())
        if (preset.HasAttribute("name"))
            listBoxNames->addItem(QString::fromStdString(preset.Attribute("name")));
}

XmlElement TformPresets::SelectedElement() const
{
    const QListWidgetItem *item = listBoxNames->currentItem();
    if (item == nullptr || !item->isSelected())
        return XmlElement();
    const std::string name = item->text().toStdString();
    for (const XmlElement &preset : xml.Root().Children())
        if (preset.HasAttribute("name") && preset.Attribute("name") == name)
            return preset;
    return XmlElement();
}

void TformPresets::buttonSaveClick()
{
    const QString name = editName->text();
    if (name.isEmpty())
    {
        OperatorMessages::Current().Information("Please give a name for preset to save.");
        return;
    }
    XmlElement preset;
    for (const XmlElement &existing : xml.Root().Children())
        if (existing.HasAttribute("name") &&
            QString::fromStdString(existing.Attribute("name")).compare(name, Qt::CaseInsensitive) == 0)
        {
            preset = existing;
            break;
        }
    if (preset.IsNull())
    {
        preset = xml.Root().Add("preset");
        preset.SetAttribute("name", name.toStdString());
        listBoxNames->addItem(name);
    }
    else
    {
        if (!OperatorMessages::Current().Confirm("Preset " + preset.Attribute("name") +
                                                 " already exists.\nDo you want to overwrite it?"))
            return;
        preset.RemoveChildren();
    }
    savePreset(preset);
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
    loadPreset(preset);
    raise();
}

void TformPresets::buttonDeleteClick()
{
    XmlElement preset = SelectedElement();
    if (preset.IsNull())
    {
        OperatorMessages::Current().Information("No element is selected.");
        return;
    }
    if (!OperatorMessages::Current().Confirm("Are you sure you want to delete " + preset.Attribute("name") +
                                             " presets?"))
        return;
    xml.Root().Remove(preset);
    delete listBoxNames->takeItem(listBoxNames->currentRow());
    editName->clear();
    changed = true;
}

void TformPresets::listBoxNamesClick()
{
    if (const QListWidgetItem *item = listBoxNames->currentItem())
        editName->setText(item->text());
}
