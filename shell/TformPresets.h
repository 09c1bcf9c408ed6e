#pragma once

#include "shell/XmlDocument.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

// The preset dialog: stores, recalls and deletes named presets of one preset file under
// "presets/" (root "presets", one element per preset with the attribute "name"), through its
// owner's writer, which fills a preset element from the owner's state, and reader, which applies
// one. The dialog knows nothing of a preset's content. The caller shows it modally and destroys
// it; the file is written then, only when something changed, in one atomic step, and a file that
// could not be read is kept aside rather than overwritten. Failures of the reader and the writer
// reach the operator as warnings.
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
    void buttonCloseClick();
    void listBoxNamesClick();
    void listBoxNamesDblClick();

    // The most characters (UTF-16 units, as Qt counts them) a preset name has: what the name
    // field takes.
    static constexpr int MaxNameLength = 32767;

    // Whether a preset element is offered by name: it has a name without control characters that
    // the name field could hold. A longer name was never typed there: the entry is damaged.
    static bool Listed(const XmlElement &preset);

    QListWidget *listBoxNames;
    QLineEdit *editName;
    QPushButton *buttonSave;
    QPushButton *buttonLoad;
    QPushButton *buttonDelete;
    QPushButton *buttonClose;

private:
    void FormDestroy();
    // The element of the selected list item; a null element when none is selected.
    XmlElement SelectedElement() const;
    void AddItem(const XmlElement &preset);

    std::filesystem::path fileName;
    XmlDocument xml;
    PresetCallback loadPreset;
    PresetCallback savePreset;
    // The element of each list item, by row.
    std::vector<XmlElement> elements;
    bool changed = false;
    bool unreadable = false;
};
