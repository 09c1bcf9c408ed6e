#include "shell/ViewWindowState.h"

namespace ViewWindowState
{

std::string ToText(std::uint8_t state)
{
    return state == 2 ? "max" : state == 1 ? "min" : "norm";
}

std::uint8_t FromText(const std::string &text)
{
    return text == "norm" ? 0 : text == "max" ? 2 : 1;
}

} // namespace ViewWindowState
