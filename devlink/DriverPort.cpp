/*
 * Chooses the port for each new connection: an installed factory first, then the simulated unit
 * when the environment names it, else the libftdi port. Install and Create share the mutex that
 * guards the factory.
 */
#include "devlink/DriverPort.h"

#include "devlink/LibFtdiPort.h"
#include "devlink/SimPort.h"
#include "devlink/SimulatedUnit.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{

struct InstalledFactory
{
    std::mutex lock;
    DriverPort::Factory factory;
};

InstalledFactory &Installed()
{
    static InstalledFactory installed;
    return installed;
}

bool SimulatedUnitSelected()
{
    const char *unit = std::getenv("VANTREL418_UNIT");
    return unit != nullptr && std::strcmp(unit, "simulated") == 0;
}

} // namespace

DriverPort::~DriverPort() = default;

std::unique_ptr<DriverPort> DriverPort::Create()
{
    Factory factory;
    {
        auto &installed = Installed();
        std::lock_guard guard(installed.lock);
        // The factory is copied so that it runs outside the lock; a factory that called Install
        // would otherwise deadlock on the non-recursive mutex.
        factory = installed.factory;
    }
    if (factory)
    {
        // A null port from the factory falls through to the environment's choice.
        if (auto port = factory())
            return port;
    }
    if (SimulatedUnitSelected())
        return std::make_unique<SimPort>(SimulatedUnit::FromEnvironment());
    return std::make_unique<LibFtdiPort>();
}

void DriverPort::Install(Factory factory)
{
    auto &installed = Installed();
    std::lock_guard guard(installed.lock);
    installed.factory = std::move(factory);
}
