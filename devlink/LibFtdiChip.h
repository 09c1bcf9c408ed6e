#pragma once

#include "devlink/FtdiChip.h"

struct ftdi_context;

// The FTDI chip through libftdi1: one libftdi context, made at the first call and freed with the
// object. libftdi does not lock its context: reads may run in one thread while another writes,
// but the other calls must not overlap a read (the port sees to that).
class LibFtdiChip final : public FtdiChip
{
public:
    LibFtdiChip() = default;
    ~LibFtdiChip() override;
    LibFtdiChip(const LibFtdiChip &) = delete;
    LibFtdiChip &operator=(const LibFtdiChip &) = delete;

    int FindAll(int vendor, int product, std::vector<Listed> &devices) override;
    int Open(int vendor, int product, const std::string &serial) override;
    int Close() override;
    int ResetBitMode() override;
    int SetLineProperty8N1() override;
    int SetFlowControlNone() override;
    int SetLatencyTimer(int ms) override;
    int ReadData(unsigned char *buffer, int size) override;
    int ReadBufferRemaining() override;
    void CancelRead() override {}
    int WriteData(const unsigned char *bytes, int size) override;
    std::string ErrorString() override;

private:
    bool Context();

    ftdi_context *context = nullptr;
    const char *contextError = nullptr;
};
