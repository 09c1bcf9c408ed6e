#include "platform/Application.h"
#include "shell/ProgramEntry.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    // Tool windows are placed at stored screen positions, which only X11 honours.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    Application app(argc, argv);
    Application::setApplicationName("Vantrel 418");
    return RunVantrel418();
}
