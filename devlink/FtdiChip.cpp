/*
 * Gives the chip interface its out-of-line virtual destructor, nothing more.
 */
#include "devlink/FtdiChip.h"

FtdiChip::~FtdiChip() = default;
