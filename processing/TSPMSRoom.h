#pragma once

#include "shell/XmlElement.h"
#include "shell/XmlFragment.h"

#include <cstdint>

class TformGeneral;
class QWidget;

// Stand-in for the stereo setup model until its own work lands: it holds no loudspeaker
// systems, keeps its settings element as it was read and writes it back unchanged, and keeps the
// colours the options dialog gives it.
class TSPMSRoom
{
public:
    void SetCanvas(QWidget *canvas) { this->canvas = canvas; }
    QWidget *GetCanvas() const { return canvas; }

    void SetColors(std::int32_t background, std::int32_t room, std::int32_t line, std::int32_t activeLine);
    void GetColors(std::int32_t &background, std::int32_t &room, std::int32_t &line,
                   std::int32_t &activeLine) const;

    // The systems in use and their editor windows (none in the stand-in).
    int GetSystemCount() const { return 0; }
    TformGeneral *GetSystemConfig(int) const { return nullptr; }

    // Stand-in: the real model skins its schematic and its systems' editors.
    void ApplySkin() {}
    // Stand-in: the real model lights the clip LEDs of the systems' ways.
    void ShowClips(int) {}

    void LoadFromXML(const XmlElement &element) { kept.Keep(element); }
    void SaveToXML(XmlElement element) const { kept.WriteInto(element); }

private:
    QWidget *canvas = nullptr;
    std::int32_t colors[4] = {0, 16777215, 0, 255};
    XmlFragment kept;
};

extern TSPMSRoom *SPMSRoom;
