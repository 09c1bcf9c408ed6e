#pragma once

#include "shell/TformStandIn.h"

// Stand-in for the Trajectory Playlist tool window until its own work lands: the caption, size, global
// and settings element of the window, with an empty main panel.
class TformPlaylist : public TformStandIn
{
    Q_OBJECT

public:
    explicit TformPlaylist(QWidget *owner);

    // Stand-in: the real playlist stops its playback.
    void StopPlayback();
};

extern TformPlaylist *formPlaylist;
