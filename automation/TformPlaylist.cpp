#include "automation/TformPlaylist.h"

TformPlaylist *formPlaylist = nullptr;

TformPlaylist::TformPlaylist(QWidget *owner) : TformStandIn(owner, "Trajectory Playlist", QSize(330, 230)) {}

void TformPlaylist::StopPlayback() {}
