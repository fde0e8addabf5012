// The fund query IDs as the tests write them out: those the hub opens the fund query page
// for, and the dated ones it sends through the date-range page first.
#pragma once
#include <cstdint>
#include <vector>

namespace fundtest {

inline const std::vector<int64_t> kHubQueryIds = {4007, 4008, 4009, 4011, 4012, 4013, 4023, 4025, 4027, 4030,
                                                  4038, 4043, 4044, 4046, 4048, 4052, 4053, 4054, 4055, 4056,
                                                  4057, 4063, 4065, 12800, 12801, 12802, 12823, 12824, 12825, 12828};
inline const std::vector<int64_t> kDatedQueryIds = {4010, 4020, 4045, 4064, 12840, 12841};

}  // namespace fundtest
