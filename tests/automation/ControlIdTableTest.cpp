/*
 * Checks the control-id table against facts typed here apart from its rows: the row count and
 * strict id order, every column (class, channel, priority, name) as an exact id set, the order of
 * the recordable ids with each row's recorded position, chosen rows in full, lookups of ids
 * without rows or values, the kind chosen by id range, and the window and index of spatial vector
 * ids. The helpers turn inclusive first/last runs into lists or sets and gather the ids of the
 * rows a predicate keeps, so each column check is one set comparison.
 */
#include "automation/ControlIdTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

namespace
{

using IdRuns = std::initializer_list<std::pair<ControlId, ControlId>>;

// The ids of runs written as first/last pairs, in the order given.
std::vector<ControlId> Expand(IdRuns runs)
{
    // Both ends of a run are included: {3, 5} gives 3, 4, 5, and {500, 500} gives the single id
    // 500.
    std::vector<ControlId> ids;
    for (const auto &[first, last] : runs)
        for (ControlId id = first; id <= last; ++id)
            ids.push_back(id);
    return ids;
}

std::set<ControlId> SetOf(IdRuns runs)
{
    const auto ids = Expand(runs);
    // As a set, order and repeats drop out, so the runs may be listed in any order, as the
    // priority-1 list below is.
    return {ids.begin(), ids.end()};
}

template <typename Keep> std::set<ControlId> IdsWhere(Keep keep)
{
    // A set, so the result does not depend on the order of the table's rows.
    std::set<ControlId> ids;
    for (const auto &row : ControlIdTable::Rows())
        if (keep(row))
            ids.insert(row.id);
    return ids;
}

TEST(ControlIdTable, TablesHaveTheirSizesAndEachIdOnce)
{
    const auto rows = ControlIdTable::Rows();
    ASSERT_EQ(rows.size(), 167u);
    // The first neighbouring pair that is not strictly ascending; none found means ids strictly
    // increase, so each id appears once.
    EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(),
                                   [](const auto &a, const auto &b) { return a.id >= b.id; }) == rows.end());

    // These counts are the sizes of the sets checked in the next test: 153 ids with a class, and
    // 167 rows in all, less the 6 spatial vector rows and 8 rows from 5000 to 5007, none of which
    // has a class.
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.controlClass != ControlClass::None; }).size(), 153u);
    // 62 ids on channel 1, 62 on channel 2 and 18 on channel 0 make 142.
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.channel.has_value(); }).size(), 142u);
    EXPECT_EQ(IdsWhere([](const auto &r) { return !r.name.empty(); }).size(), 121u);
    // 8 rows of priority 0 and 39 of priority 1.
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.priority.has_value(); }).size(), 47u);

    const auto recordable = ControlIdTable::Recordable();
    ASSERT_EQ(recordable.size(), 110u);
    // A set of the same size shows that no recordable id is listed twice.
    EXPECT_EQ(std::set<ControlId>(recordable.begin(), recordable.end()).size(), 110u);
    for (std::size_t i = 0; i < recordable.size(); ++i)
        EXPECT_EQ(ControlIdTable::Find(recordable[i])->recordablePosition, static_cast<int>(i));
}

// Every column agrees with the id lists of the neighbouring services' description, typed here
// apart from the table's own rows.
TEST(ControlIdTable, ColumnsMatchTheIdLists)
{
    // Ids that have a control class; the master ids from 1300 and 4000 are here but in no channel
    // set below.
    const auto bound =
        SetOf({{0, 14},      {20, 34},     {100, 109},   {120, 129},   {200, 205},   {220, 225},
               {300, 302},   {500, 502},   {900, 904},   {1000, 1004}, {1011, 1014}, {1100, 1101},
               {1200, 1209}, {1220, 1229}, {1300, 1305}, {1310, 1311}, {1320, 1322}, {1400, 1401},
               {1500, 1505}, {1520, 1525}, {1540, 1545}, {2000, 2005}, {2020, 2025}, {4000, 4005}});
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.controlClass != ControlClass::None; }), bound);

    // 3000 to 3002 and 3020 to 3022 carry a channel without a class; 1000 is left out because it
    // is on channel 0, unlike 1001 to 1004.
    const auto channel1 = SetOf({{0, 14},
                                 {100, 109},
                                 {200, 205},
                                 {500, 500},
                                 {1001, 1004},
                                 {1100, 1100},
                                 {1200, 1209},
                                 {1500, 1505},
                                 {2000, 2005},
                                 {3000, 3002}});
    const auto channel2 = SetOf({{20, 34},
                                 {120, 129},
                                 {220, 225},
                                 {501, 501},
                                 {1011, 1014},
                                 {1101, 1101},
                                 {1220, 1229},
                                 {1520, 1525},
                                 {2020, 2025},
                                 {3020, 3022}});
    const auto channel0 =
        SetOf({{300, 302}, {502, 502}, {900, 904}, {1000, 1000}, {1400, 1401}, {1540, 1545}});
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.channel == 1; }), channel1);
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.channel == 2; }), channel2);
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.channel == 0; }), channel0);

    // Only the first four ids of each spatial switch run have priority 0; 1204 has none, as the
    // lookup test shows.
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.priority == 0; }), SetOf({{1200, 1203}, {1220, 1223}}));
    EXPECT_EQ(IdsWhere([](const auto &r) { return r.priority == 1; }), SetOf({{3000, 3002},
                                                                              {3020, 3022},
                                                                              {200, 202},
                                                                              {220, 222},
                                                                              {300, 300},
                                                                              {1500, 1505},
                                                                              {1520, 1525},
                                                                              {1540, 1545},
                                                                              {500, 502},
                                                                              {900, 904}}));

    // 5000 to 5007 are named without having a control, while 1000 and the ranges from 2000 have
    // controls but no name.
    const auto named = SetOf({{0, 14},      {20, 34},     {1001, 1004}, {1011, 1014}, {100, 109},
                              {120, 129},   {1100, 1101}, {4000, 4005}, {1300, 1305}, {1310, 1311},
                              {5000, 5007}, {1200, 1203}, {1220, 1223}, {300, 302},   {1400, 1401},
                              {1500, 1505}, {1520, 1525}, {1540, 1545}, {500, 502},   {900, 904}});
    EXPECT_EQ(IdsWhere([](const auto &r) { return !r.name.empty(); }), named);

    // Compared as a vector, so order counts: 1000 to 1004 come before 100 to 109, and the 15 + 15
    // + 1 + 4 + 4 + 10 + 10 + 2 + 6 + 6 + 10 + 10 + 6 + 6 + 3 + 2 ids make the 110 checked above.
    const auto order = Expand({{0, 14},
                               {20, 34},
                               {1000, 1000},
                               {1001, 1004},
                               {1011, 1014},
                               {100, 109},
                               {120, 129},
                               {1100, 1101},
                               {200, 205},
                               {220, 225},
                               {1200, 1209},
                               {1220, 1229},
                               {2000, 2005},
                               {2020, 2025},
                               {300, 302},
                               {1400, 1401}});
    const auto recordable = ControlIdTable::Recordable();
    EXPECT_EQ(std::vector<ControlId>(recordable.begin(), recordable.end()), order);
}

// The full expected contents of one row: none for an absent channel or priority, and "" for an
// empty window, control or name.
struct RowCase
{
    ControlId id;
    std::string_view window;
    std::string_view control;
    ControlClass controlClass;
    std::optional<int> channel;
    std::optional<int> priority;
    std::string_view name;
};

TEST(ControlIdTable, RowsBindTheirControlsAndNames)
{
    using enum ControlClass;
    constexpr std::optional<int> none;
    // At least one row from each id range, including rows with a class but no name and rows
    // without window or control.
    const RowCase cases[] = {
        {0, "formEffects1", "dFlangerLevel", TQORKnob, 1, none, "Effects Channel 1 Flanger Level"},
        {24, "formEffects2", "dFlangerFeedback", TQORKnob, 2, none, "Effects Channel 2 Flanger Feedback"},
        {1014, "formEffects2", "switchChorusStart", TQORSwitch, 2, none, "Effects Channel 2 Chorus On/Off"},
        {1000, "formEffects1", "switchStereoLink", TQORSwitch, 0, none, ""},
        {127, "formEqualizer", "dMid2Gain2", TQORKnob, 2, none, "EQ Channel 2 Mid 2 Gain"},
        {1101, "formEqualizer", "switchStart2", TQORSwitch, 2, none, "EQ Channel 2 On/Off"},
        {221, "formSpatialEffects2", "kCoupling2", TQORKnob, 2, 1, ""},
        {205, "formSpatialEffects1", "kRange3", TQORKnob, 1, none, ""},
        {1222, "formSpatialEffects2", "sVibrato", TQORSwitch, 2, 0, "Spatial Vibrato On/Off Ch2"},
        {2023, "formSpatialEffects2", "dkRange21", TQORDoubleKnob, 2, none, ""},
        {300, "formVirtualRoom", "dPredelay", TQORKnob, 0, 1, "Late Reverb Predelay"},
        {501, "formAutoMove", "dSpeedS2", TQORKnob, 2, 1, "Source 2 Automove Speed"},
        {1523, "formAutoMove", "sS23", TQORSwitch, 2, 1, "Source 2 Automove 3 Start/Stop"},
        {1545, "formAutoMove", "sL5", TQORSwitch, 0, 1, "Listener Automove 5 Start/Stop"},
        {903, "formPlaylist", "sbStop", TSpeedButton, 0, 1, "Playlist - Stop"},
        {1305, "formMaster", "switchOut6", TQORSwitch, none, none, "Master Mute Output 6"},
        {1311, "formMaster", "switchIn2", TQORSwitch, none, none, "Master Mute Input 2"},
        {1321, "formMaster", "switchMuteOuts", TQORSwitch, none, none, ""},
        {4005, "formMaster", "slider6", TQORSlider, none, none, "Master Volume 6"},
        {3021, "", "", None, 2, 1, ""},
        {5006, "", "", None, none, none, "Listener Azimuth"},
    };
    for (const auto &c : cases)
    {
        const ControlIdRow *row = ControlIdTable::Find(c.id);
        // ASSERT, not EXPECT: the row is dereferenced below, so a missing id ends the case; the
        // streamed id labels any failure.
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->window, c.window) << c.id;
        EXPECT_EQ(row->control, c.control) << c.id;
        EXPECT_EQ(row->controlClass, c.controlClass) << c.id;
        EXPECT_EQ(row->channel, c.channel) << c.id;
        EXPECT_EQ(row->priority, c.priority) << c.id;
        EXPECT_EQ(row->name, c.name) << c.id;
    }
}

TEST(ControlIdTable, LookupsOfIdsWithoutEntries)
{
    // ChannelOfId gives 0 alike for a row without a channel (4000, 1300), a row on channel 0 and
    // an id without a row (-1).
    EXPECT_EQ(ControlIdTable::ChannelOfId(4000), 0);
    EXPECT_EQ(ControlIdTable::ChannelOfId(1300), 0);
    EXPECT_EQ(ControlIdTable::ChannelOfId(501), 2);
    EXPECT_EQ(ControlIdTable::ChannelOfId(-1), 0);
    EXPECT_EQ(ControlIdTable::NameOfId(2000), "");
    EXPECT_EQ(ControlIdTable::NameOfId(10000), "");
    // 1204 has a row but no priority, so the optional is empty, while 1203 holds priority 0.
    EXPECT_FALSE(ControlIdTable::PriorityOfId(1204).has_value());
    EXPECT_EQ(ControlIdTable::PriorityOfId(1203), 0);
    EXPECT_EQ(ControlIdTable::Find(10000), nullptr);
    // 15 lies in the gap between the runs 0 to 14 and 20 to 34.
    EXPECT_EQ(ControlIdTable::Find(15), nullptr);
}

TEST(ControlIdTable, RangesChooseTheKind)
{
    // The kind comes from the id's range, not from a row: 5999 has no row but is still
    // LocalControl, the boundaries 899/900, 999/1000 and 2999/3000 switch kinds, and 10000 alone
    // is MidiLearn, with 10001 and 6000 falling back to None.
    const std::pair<ControlId, ControlKind> cases[] = {
        {-1, ControlKind::None},           {0, ControlKind::Knob},
        {899, ControlKind::Knob},          {900, ControlKind::SpeedButton},
        {999, ControlKind::SpeedButton},   {1000, ControlKind::Switch},
        {2999, ControlKind::DoubleKnob},   {3000, ControlKind::SpatialVector},
        {4005, ControlKind::Slider},       {5007, ControlKind::LocalControl},
        {5999, ControlKind::LocalControl}, {6000, ControlKind::None},
        {10000, ControlKind::MidiLearn},   {10001, ControlKind::None},
    };
    for (const auto &[id, kind] : cases)
        EXPECT_EQ(ControlIdTable::KindOfId(id), kind) << id;
}

TEST(ControlIdTable, SpatialVectorsAddressWindowAndIndex)
{
    struct Case
    {
        ControlId id;
        std::string_view window;
        int index;
    };
    // The cases fit index (id − 3000) mod 20, with ids from 3020 on the second window: 3045 gives
    // 45 mod 20 = 5.
    const Case cases[] = {
        {3000, "formSpatialEffects1", 0}, {3001, "formSpatialEffects1", 1}, {3019, "formSpatialEffects1", 19},
        {3020, "formSpatialEffects2", 0}, {3021, "formSpatialEffects2", 1}, {3022, "formSpatialEffects2", 2},
        {3045, "formSpatialEffects2", 5},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(ControlIdTable::SpatialEffectsWindow(c.id), c.window) << c.id;
        EXPECT_EQ(ControlIdTable::SpatialEffectsIndex(c.id), c.index) << c.id;
    }
}

} // namespace
