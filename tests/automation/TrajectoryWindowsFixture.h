#pragma once

#include "automation/MIDIDispatcher.h"
#include "automation/PlaylistFile.h"
#include "automation/RecordedSequence.h"
#include "automation/TformPlaylist.h"
#include "automation/TformRecord.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualSource.h"
#include "scene/TformVirtualRoom.h"
#include "shell/XmlDocument.h"
#include "tests/support/FakeSteadyClock.h"
#include "tests/support/RecordingFileDialogs.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFolder.h"
#include "widgets/TQORPanel.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The trajectory editor, the playlist and the virtual sound field window over a scene on a fake
// clock (no unit: the scene sends nothing), in a program folder of their own with the message
// boxes and file dialogs recorded. Tick() runs one scene step 25 ms later.
class TrajectoryWindowsFixture : public testing::Test
{
protected:
    TrajectoryWindowsFixture()
    {
        setenv("VANTREL418_HOME", home.Path().c_str(), 1);
        std::filesystem::create_directories(home / "trajectories");
        SteadyClock::Install(clock);
        MIDIDispatcher::GetInstance()->SetOffset(0);
        MIDIDispatcher::GetInstance()->SetItemOffset(0);
        virtualRoom = new TVirtualRoom(nullptr, 400, 300);
        virtualRoom->SetFieldModel({0.9f, 0.9f, 0.9f, 0.9f}, TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f);
        virtualRoom->SetDevice(nullptr);
        formVirtualRoom = new TformVirtualRoom(nullptr);
        formRecord = new TformRecord(nullptr);
        formPlaylist = new TformPlaylist(nullptr);
    }

    ~TrajectoryWindowsFixture() override
    {
        delete formPlaylist;
        delete formRecord;
        delete formVirtualRoom; // frees the scene
        formVirtualRoom = nullptr;
        virtualRoom = nullptr;
        MIDIDispatcher::GetInstance()->SetOffset(0);
        MIDIDispatcher::GetInstance()->SetItemOffset(0);
        SteadyClock::Install(nullptr);
        unsetenv("VANTREL418_HOME");
    }

    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            clock->AdvanceMs(25.0);
            virtualRoom->StepScene();
        }
    }

    // A trajectory file of n points, made in the scene's room, in which source 1 walks along x
    // from `start` by 1 cm a tick.
    std::filesystem::path WriteTrajectory(const std::string &name, int n, float start = 1.0f)
    {
        RecordedSequence sequence;
        sequence.SetHeader(TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f, 0.9f, 0.9f, 0.9f, 0.9f, true, false,
                           false, 0.0f, 1.0f, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            RecordedPoint point;
            point.source1.Set(start + 0.01f * static_cast<float>(i), 2.0f);
            point.source2.Set(5.0f, 2.0f);
            point.listener.Set(4.0f, 3.0f);
            point.listenerAzimuth = 1.5707964f;
            point.listenerReference = 1.0f;
            sequence.AddPoint(point);
        }
        const std::filesystem::path path = home / ("trajectories/" + name);
        sequence.SaveToFile(path);
        return path;
    }

    // Appends `count` playlist items of `ticks` ticks each, as the stored settings do.
    static void AppendPlaylistItems(int count, int ticks)
    {
        PlaylistSettings settings;
        settings.entries.assign(static_cast<std::size_t>(count), PlaylistEntry{"a", {"/t/a.vtf", "", ticks}});
        XmlDocument document;
        PlaylistFile::WriteSettings(document.CreateRoot("formPlaylist"), settings);
        formPlaylist->LoadSettings(document.Root());
    }

    // What the playlist says when it is full.
    static constexpr const char *PlaylistFull =
        "The playlist is full: it holds at most 1000 trajectories and 596:31:23 in all.";

    // A full time code 00:00:00:00 with the offset that puts the external clock at `ms`.
    static void TimeCodeAt(int ms)
    {
        MIDIDispatcher &midi = *MIDIDispatcher::GetInstance();
        midi.SetOffset(ms);
        for (int piece = 0; piece < 8; ++piece)
        {
            const unsigned char message[] = {0xF1, static_cast<unsigned char>(piece << 4 | (piece == 7 ? 0x2 : 0))};
            midi.HandleMessage(message, sizeof message);
        }
    }

    TVirtualSource &Source1() { return *virtualRoom->GetSource(1); }
    // The virtual sound field window is locked while a trajectory plays or records.
    static bool RoomLocked() { return !formVirtualRoom->panelMain->isEnabled(); }

    TempFolder home;
    std::shared_ptr<FakeSteadyClock> clock = std::make_shared<FakeSteadyClock>();
    RecordingMessages messages;
    RecordingFileDialogs dialogs;
};
