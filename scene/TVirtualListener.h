#pragma once

// Stand-in for the scene's listener until the scene engine lands: only the follow-path flag that
// the options dialog and the view settings exchange.
class TVirtualListener
{
public:
    bool GetFollowPath() const { return followPath; }
    void SetFollowPath(bool value) { followPath = value; }

private:
    bool followPath = false;
};
