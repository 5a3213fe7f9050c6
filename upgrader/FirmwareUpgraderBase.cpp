/*
 * Static helpers that count and find ports over the lists of the moment. The counts read
 * `rawPortNames`, while `indexOfPortContaining` reads `portNames` so that its index fits that
 * list.
 */
#include "upgrader/FirmwareUpgraderBase.h"

#include "upgrader/PortNames.h"
#include "upgrader/ProductTable.h"

namespace velk
{

int FirmwareUpgraderBase::countPortsContaining (juce::StringRef text, bool outputs)
{
    int count = 0;

    for (const auto& name : rawPortNames (outputs))
        if (name.contains (text))
            ++count;

    return count;
}

int FirmwareUpgraderBase::indexOfPortContaining (juce::StringRef text, bool outputs)
{
    const auto names = portNames (outputs);

    for (int i = 0; i < names.size(); ++i)
        if (names[i].contains (text))
            return i;

    return -1;
}

juce::String FirmwareUpgraderBase::findPortOfProduct (int productId, const juce::StringArray& names)
{
    for (const auto& name : names)
        if (portNameToProductId (name) == ProductId (productId))
            return name;

    return {};
}

int FirmwareUpgraderBase::countTargetDevices (int productId, int weight)
{
    int upgradePorts = 0, productPorts = 0;

    for (const auto& name : rawPortNames (true))
    {
        if (name.contains (upgradePortText))
            ++upgradePorts;

        if (portNameToProductId (name) == ProductId (productId))
            ++productPorts;
    }

    // A name can count in both terms. For example, weight 10, one upgrade port and two product
    // ports give 12.
    return weight * upgradePorts + productPorts;
}

} // namespace velk
