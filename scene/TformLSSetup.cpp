#include "scene/TformLSSetup.h"

TformLSSetup *formLSSetup = nullptr;

TformLSSetup::TformLSSetup(QWidget *owner) : TformStandInDialog(owner, "Loudspeaker Setup", QSize(625, 482))
{
}

void TformLSSetup::ApplySetup() {}

void TformLSSetup::UpdateUnits() {}

void TformLSSetup::LoadSettings(const XmlElement &element)
{
    kept.Keep(element);
}

void TformLSSetup::SaveSettings(XmlElement element)
{
    kept.WriteInto(element);
}
