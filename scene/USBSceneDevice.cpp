/*
 * Implements the USB scene device as thin forwarding: each call passes its arguments unchanged to
 * the USBConnection method of the same name while a connection is held, and is silently dropped
 * otherwise.
 */
#include "scene/USBSceneDevice.h"

#include "devlink/USBConnection.h"

bool USBSceneDevice::Acquire()
{
    // Replaces any connection held before; a null result leaves the device unlinked, so later
    // sends are ignored until Acquire succeeds.
    link = USBConnection::GetInstance(false);
    return link != nullptr;
}

void USBSceneDevice::Release()
{
    // Drops this device's share of the connection; from here on every forwarding call does
    // nothing.
    link.reset();
}

void USBSceneDevice::SendCommand(int address, int value, bool last)
{
    if (link)
        link->SendCommand(address, value, last);
}

void USBSceneDevice::SendData(int start, const int *values, int count)
{
    if (link)
        link->SendData(start, values, count);
}

void USBSceneDevice::AddComTask(int mask)
{
    if (link)
        link->AddComTask(mask);
}

void USBSceneDevice::RemoveComTask(int mask)
{
    if (link)
        link->RemoveComTask(mask);
}

void USBSceneDevice::GiveComTask(int mask)
{
    if (link)
        link->GiveComTask(mask);
}

void USBSceneDevice::ResetStacks()
{
    if (link)
        link->ResetStacks();
}

void USBSceneDevice::AddDopplerDataToSendBufferDMA(int n, int slope, int which, const float *startGains,
                                                   const float *increments, int count)
{
    if (link)
        link->AddDopplerDataToSendBufferDMA(n, slope, which, startGains, increments, count);
}

void USBSceneDevice::AddDopplerDataToSendBufferDMA(int n, const int *slopes, int which, int count)
{
    if (link)
        link->AddDopplerDataToSendBufferDMA(n, slopes, which, count);
}

void USBSceneDevice::AddDataToSendBufferDMA(int address, const int *values, int count)
{
    if (link)
        link->AddDataToSendBufferDMA(address, values, count);
}

bool USBSceneDevice::FlushSendBuffer()
{
    // Without a connection nothing is flushed and the result is false, the same as a failed flush.
    return link && link->FlushSendBuffer();
}
