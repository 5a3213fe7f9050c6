#include "FailingAllocation.h"

#include "common/XmlGate.h"

#include <gtest/gtest.h>

TEST (XmlGateAllocationTest, RunningOutOfMemoryAnywhereInAReadRefusesTheDocument)
{
    // Names new to JUCE's pool, values, elements and a root: each allocation the tree needs.
    const std::string document = "<?xml version=\"1.0\" encoding=\"latin1\"?>"
                                 "<allocTestRoot allocTestA=\"1\" allocTestB=\"caf\xE9\">"
                                 "<allocTestEntry allocTestA=\"2\"/><allocTestEntry allocTestA=\"3\"/></allocTestRoot>";
    const auto expected = XmlGate::read (document.data(), document.size(), XmlGate::catalogue);
    ASSERT_TRUE (expected.isValid());

    // Each allocation of the read fails in turn, until the read needs no more than that. No
    // exception may leave the read: one that passed through expat would end the program.
    for (long count = 0;; ++count)
    {
        SCOPED_TRACE (count);
        juce::ValueTree tree;
        bool failed = false;

        {
            const FailingAllocation failing (count);
            tree = XmlGate::read (document.data(), document.size(), XmlGate::catalogue);
            failed = failing.happened();
        }

        if (! failed)
        {
            EXPECT_TRUE (tree.isEquivalentTo (expected));
            EXPECT_GT (count, 10);
            break;
        }

        EXPECT_FALSE (tree.isValid());
    }
}
