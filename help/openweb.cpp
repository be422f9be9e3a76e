/*
 * Turns an address into a command line and passes both to the replacement starter if one is set,
 * else to startWebCommand.
 */
#include "help/openweb.h"

#include "help/weblinks.h"

namespace vendaro
{

namespace
{
WebStarter g_webStarter;
} // namespace

void setWebStarter(WebStarter starter)
{
    g_webStarter = std::move(starter);
}

void openWebAddress(const QString &address)
{
    const QString commandLine = webCommandLine(address);
    if (g_webStarter)
        g_webStarter(commandLine, address);
    else
        startWebCommand(commandLine, address);
}

} // namespace vendaro
