#pragma once

#include <QCursor>
#include <QImage>
#include <QString>
#include <QStringView>
#include <array>
#include <string_view>

// The 82 named skin bitmaps and the cursor "rotate", loaded from a skin file: a Qt binary
// resource file "skins/<name>.rcc" beside the program, holding one image per name (any format Qt
// reads, under the bare name) and the cursor image "rotate" (hotspot at its centre). Every image
// is held as ARGB32_Premultiplied with the skin's transparent colour (red 0x99, green 0x00,
// blue 0xFF) made transparent. The windows copy these images into their controls.
// GUI thread only.
class TSkinBitmaps
{
public:
    static constexpr int Count = 82;
    // The entry names, in the order of their readable references.
    static constexpr std::array<std::string_view, Count> Names = {
        "title",        "title2",    "panel",      "close",        "showHide",    "showHidePlots",
        "knob",         "smallKnob", "knob4",      "knob2",        "knob3",       "doubleKnob",
        "coarseKnob",   "fineKnob",  "pointer",    "smallPointer", "bigPointer",  "clipping",
        "startStop",    "presets",   "thumb",      "ruler",        "muteIn",      "muteOut",
        "muteAll",      "link",      "apply",      "play",         "direction",   "default",
        "stereoLink",   "spin",      "switch",     "elipse",       "planetary",   "spiral",
        "cardioid",     "in1",       "in2",        "inM",          "gain",        "delay",
        "eq",           "out1",      "out2",       "out3",         "out4",        "out5",
        "out6",         "hp",        "lp",         "bp",           "ap",          "sp1",
        "sp2",          "sp3",       "smallRuler", "smallThumb",   "phaseInvert", "button",
        "tab",          "mute",      "smallMute",  "cut",          "store",       "panelTab",
        "listenerKnob", "playS",     "recordS",    "stopS",        "recS",        "revS",
        "fwdS",         "rulerH",    "bigButton",  "sRepeat",      "sAll",        "sRadio",
        "prevS",        "nextS",     "midiS",      "midButton"};
    // The name of the cursor image.
    static constexpr std::string_view CursorName = "rotate";

    TSkinBitmaps();

    // Loads "skins/<name>.rcc" from the program folder (LoadSkinFile).
    bool LoadSkin(const QString &name);
    // Loads every bitmap the skin file holds; a bitmap the file lacks keeps what it had (empty
    // at first). False, and nothing changed, when the file is missing, cannot be read as a whole
    // or lacks the cursor "rotate".
    bool LoadSkinFile(const QString &path);

    // A bitmap by its entry name ("title"); an empty image for a name that is not an entry.
    const QImage &Bitmap(QStringView name) const;
    const QImage &Bitmap(int index) const;
    // The index of an entry name, or -1.
    static int IndexOf(QStringView name);

    // The cursor "rotate" (the arrow cursor until a skin has been loaded).
    QCursor RotateCursor() const;
    const QImage &RotateCursorImage() const { return rotate; }

private:
    std::array<QImage, Count> bitmaps;
    QImage rotate;
};

// The program's skin, created and loaded by the start-up routine.
extern TSkinBitmaps *SkinBitmaps;
