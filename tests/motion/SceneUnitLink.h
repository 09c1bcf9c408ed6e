#pragma once

#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"

#include <cstdint>
#include <memory>
#include <vector>

class TVirtualRoom;

// A simulated unit on a virtual clock, connected in spatial mode and given to the scene as its
// device, for as long as the object lives.
class SceneUnitLink
{
public:
    explicit SceneUnitLink(TVirtualRoom &room);
    ~SceneUnitLink();
    SceneUnitLink(const SceneUnitLink &) = delete;
    SceneUnitLink &operator=(const SceneUnitLink &) = delete;

    // The register words the unit received at the address since the log was last cleared; clears it.
    std::vector<std::uint32_t> TakeWrites(std::uint32_t address);

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<SimulatedUnit> unit;
    std::shared_ptr<USBConnection> link;
};
