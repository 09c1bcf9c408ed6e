#pragma once

#include "shell/XmlDocument.h"

#include <QDialog>
#include <filesystem>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

// The preset dialog: stores, recalls and deletes named presets of one preset file under
// "presets/", through a writer that fills a preset element from its owner's state and a reader
// that applies one. Stand-in until the preset dialog's own work lands: it follows the dialog's
// behaviour, and writes the file once when it closes, only after a change, in one atomic step.
class TformPresets : public QDialog
{
    Q_OBJECT

public:
    using PresetCallback = std::function<void(XmlElement)>;

    TformPresets(QWidget *owner, const QString &caption, std::filesystem::path fileName,
                 PresetCallback loadPreset, PresetCallback savePreset);
    ~TformPresets() override;

    void buttonSaveClick();
    void buttonLoadClick();
    void buttonDeleteClick();
    void listBoxNamesClick();

    QListWidget *listBoxNames;
    QLineEdit *editName;
    QPushButton *buttonSave;
    QPushButton *buttonLoad;
    QPushButton *buttonDelete;
    QPushButton *buttonClose;

private:
    XmlElement SelectedElement() const;
    void FillList();

    std::filesystem::path fileName;
    XmlDocument xml;
    PresetCallback loadPreset;
    PresetCallback savePreset;
    bool changed = false;
};
