// Any bytes as a preset file or a settings document of the spatial processing windows: the root
// and each of its elements go to every reader (a reader may only fail with XmlError), with the
// simulated unit connected in virtual time, and every write the unit decodes must pass the unit
// address map's checks.
#include "devlink/DriverPort.h"
#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "processing/TformMaster.h"
#include "shell/XmlDocument.h"
#include "shell/XmlError.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace
{

// The windows on a connected simulated unit, made once for the whole run.
struct Bench
{
    Bench()
    {
        DeviceClock::Install(clock);
        SimulatedUnit::Install(unit);
        link = USBConnection::GetInstance(true);
        if (!link)
            std::abort();
        const char spatial = 0;
        link->SendBytes(&spatial, 1);
        char echo = 1;
        if (!link->GetRxData(&echo, 1) || echo != spatial)
            std::abort();
        formEffects1 = effects1.get();
        formEffects2 = effects2.get();
        unit->ClearMessages();
    }

    ~Bench()
    {
        effects2.reset();
        formEffects2 = nullptr;
        effects1.reset();
        formEffects1 = nullptr;
        link.reset();
        USBConnection::FreeInstance();
        SimulatedUnit::Install(nullptr);
        DeviceClock::Install(nullptr);
    }

    // Every reader of the spatial processing windows, by what it reads.
    std::vector<std::function<void(const XmlElement &)>> Readers()
    {
        return {
            [this](const XmlElement &e) { master->LoadSettings(e); },
            [this](const XmlElement &e) { master->ReadMaster(e); },
            [this](const XmlElement &e) { equalizer->LoadSettings(e); },
            [this](const XmlElement &e) { equalizer->LoadWindowState(e); },
            [this](const XmlElement &e) { equalizer->ReadChannel(e, 1); },
            [this](const XmlElement &e) { equalizer->ReadChannel(e, 2); },
            [this](const XmlElement &e) { effects1->LoadSettings(e); },
            [this](const XmlElement &e) { effects2->LoadSettings(e); },
            [this](const XmlElement &e) { effects1->LoadWindowState(e); },
            [this](const XmlElement &e) { effects1->ReadSection(e, TformEffects::FlangerSection); },
            [this](const XmlElement &e) { effects1->ReadSection(e, TformEffects::VibratoSection); },
            [this](const XmlElement &e) { effects2->ReadSection(e, TformEffects::ChorusSection); },
        };
    }

    // Aborts on any decoded write the address map finds wrong, then forgets them.
    void CheckWrites()
    {
        link->FlushSendBuffer();
        for (const SimMessage &message : unit->Messages())
        {
            const bool bad = message.kind == SimMessage::Kind::FramingError ||
                             message.kind == SimMessage::Kind::Unexpected || !message.annotation.problem.empty();
            if (bad)
            {
                std::fprintf(stderr, "bad write: %s %s\n", message.annotation.text.c_str(),
                             message.annotation.problem.c_str());
                std::abort();
            }
        }
        unit->ClearMessages();
        unit->ClearTransfers();
    }

    int argc = 1;
    char name[16] = "spatial_presets";
    char *argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<SimulatedUnit> unit = std::make_shared<SimulatedUnit>(SimBehaviour{}, clock);
    std::shared_ptr<USBConnection> link;
    std::unique_ptr<TformMaster> master = std::make_unique<TformMaster>(nullptr);
    std::unique_ptr<TformEqualizer> equalizer = std::make_unique<TformEqualizer>(nullptr);
    std::unique_ptr<TformEffects> effects1 = std::make_unique<TformEffects>(nullptr, 1);
    std::unique_ptr<TformEffects> effects2 = std::make_unique<TformEffects>(nullptr, 2);
};

Bench &TheBench()
{
    static Bench *bench = []
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new Bench();
    }();
    static const struct Cleanup
    {
        ~Cleanup() { delete bench; }
    } cleanup;
    return *bench;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bench &bench = TheBench();
    XmlDocument document;
    if (!document.LoadText(std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    std::vector<XmlElement> elements{document.Root()};
    for (const XmlElement &child : document.Root().Children())
        elements.push_back(child);
    for (const auto &read : bench.Readers())
        for (const XmlElement &element : elements)
        {
            try
            {
                read(element);
            }
            catch (const XmlError &)
            {
            }
        }
    bench.CheckWrites();
    return 0;
}
