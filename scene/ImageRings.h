#pragma once

// The image indexes of each order's generator listed ring by ring: the direct source, then the 4
// images of reflection order 1, the 8 of order 2, and so on. Within the ring of order m the 4m
// images run clockwise from grid offset (-m, 0) through (0, m), (m, 0) and (0, -m). Row N uses
// the generator's indexes for a one-dimensional series of 2N + 1 images.

#include <span>

// Rows exist for orders 0 .. kRingTableOrders - 1.
inline constexpr int kRingTableOrders = 10;

// Row N of the table (I(N) indexes); empty for an order without a row.
std::span<const int> RingTableRow(int order);
