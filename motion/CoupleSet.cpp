/*
 * Drives up to three couplings from a periodic timer. SetSourceState stores the latest azimuth,
 * distance and speed in atomics. On each tick, ApplyAll hands each slot's coupling the quantity
 * its Kind names. Without a QCoreApplication no timer is made, so nothing runs on its own. The
 * couplings are not owned.
 */
#include "motion/CoupleSet.h"

#include "motion/Couple.h"

#include <QCoreApplication>
#include <QTimer>

CoupleSet::CoupleSet()
{
    // Without an application object no timer exists, and IsRunning reports false.
    if (QCoreApplication::instance() == nullptr)
        return;
    timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(PeriodMs);
    // The timer is the connection's context, so the connection ends when the set destroys its
    // timer.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this] { ApplyAll(); });
    timer->start();
}

CoupleSet::~CoupleSet() = default;

void CoupleSet::SetCouple(Couple *couple, int slot)
{
    // A slot outside 0 to 2 is ignored.
    if (slot >= 0 && slot < 3)
        couples[static_cast<std::size_t>(slot)] = couple;
}

Couple *CoupleSet::GetCouple(int slot) const
{
    return slot >= 0 && slot < 3 ? couples[static_cast<std::size_t>(slot)] : nullptr;
}

void CoupleSet::Clear()
{
    // Each coupling's knob is made active again before the coupling is forgotten.
    for (Couple *&couple : couples)
    {
        if (couple != nullptr)
            couple->Release();
        couple = nullptr;
    }
}

void CoupleSet::SetSourceState(float newAzimuth, float newDistance, float newSpeed)
{
    // Relaxed order makes each value atomic on its own. A tick may see a new azimuth together with
    // an old distance.
    azimuth.store(newAzimuth, std::memory_order_relaxed);
    distance.store(newDistance, std::memory_order_relaxed);
    speed.store(newSpeed, std::memory_order_relaxed);
}

void CoupleSet::ApplyAll()
{
    for (Couple *couple : couples)
    {
        if (couple == nullptr)
            continue;
        // A knob's change handler that fails must not end the passes, nor leave the event loop.
        try
        {
            switch (couple->Kind())
            {
            case 1:
                couple->Apply(GetAzimuth());
                break;
            case 2:
                couple->Apply(GetDistance());
                break;
            case 3:
                couple->Apply(GetSpeed());
                break;
            // Kind 0 (off) and any unknown kind are skipped.
            default:
                break;
            }
        }
        catch (...)
        {
        }
    }
}

void CoupleSet::Stop()
{
    if (timer != nullptr)
        timer->stop();
}

bool CoupleSet::IsRunning() const
{
    return timer != nullptr && timer->isActive();
}
