#include "kernel/dependencygraph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <vector>

#include "base/config/xmlprocessor.h"
#include "implementation/kernel/kernelcontext.h"

#include "support/logcapture.h"
#include "testdependencynode.h"

using kerneltest::cTestNode;

namespace {

class DependencyGraph : public ::testing::Test {
protected:
    void link(IDependencyNode& blocker, IDependencyNode& dependent)
    {
        graph.addLink(&blocker, &dependent, 1, 0);
        graph.applyPendingLinks();
    }
    static std::vector<IDependencyNode*> dependentsOf(IDependencyNode& node)
    {
        std::vector<IDependencyNode*> nodes;
        if (tGraphNodeData* data = node.getGraphNodeData())
            for (uint16_t i = 0; i < data->nDependent; ++i) nodes.push_back(data->dependents[i]->node);
        return nodes;
    }
    static std::vector<IDependencyNode*> blockersOf(IDependencyNode& node)
    {
        std::vector<IDependencyNode*> nodes;
        if (tGraphNodeData* data = node.getGraphNodeData())
            for (uint16_t i = 0; i < data->nBlocker; ++i) nodes.push_back(data->blockers[i]->node);
        return nodes;
    }
    static uint16_t invalidBlockers(IDependencyNode& node) { return node.getGraphNodeData()->nInvalidBlocker; }

    cDependencyGraph graph;
};

using Nodes = std::vector<IDependencyNode*>;

TEST_F(DependencyGraph, LinksTakeEffectWhenAppliedAndAreStoredOnce)
{
    cTestNode a("A"), b("B");
    graph.addLink(&a, &b, 1, 0);
    graph.addLink(&a, &b, 1, 7);
    EXPECT_EQ(graph.getPendingLinkCount(), 2u);
    EXPECT_EQ(a.getGraphNodeData(), nullptr);

    graph.applyPendingLinks();
    EXPECT_EQ(graph.getPendingLinkCount(), 0u);
    ASSERT_NE(a.getGraphNodeData(), nullptr);
    EXPECT_EQ(a.getGraphNodeData()->nDependent, 1);
    EXPECT_EQ(a.getGraphNodeData()->nBlocker, 0);
    EXPECT_EQ(dependentsOf(a), Nodes{&b});
    EXPECT_EQ(blockersOf(b), Nodes{&a});
    EXPECT_EQ(a.getGraphNodeData()->node, &a);

    link(a, b);
    EXPECT_EQ(a.getGraphNodeData()->nDependent, 1);
    EXPECT_EQ(b.getGraphNodeData()->nBlocker, 1);
}

TEST_F(DependencyGraph, RemovingARequestBeforeItIsAppliedDropsIt)
{
    cTestNode a("A"), b("B"), c("C");
    graph.addLink(&a, &b, 1, 0);
    graph.addLink(&a, &c, 1, 0);
    graph.addLink(&a, &b, 1, 0);
    graph.removeLink(&a, &b);
    EXPECT_EQ(graph.getPendingLinkCount(), 1u);

    graph.applyPendingLinks();
    EXPECT_EQ(b.getGraphNodeData(), nullptr);
    EXPECT_EQ(dependentsOf(a), Nodes{&c});
}

TEST_F(DependencyGraph, RemovalFillsTheHoleWithTheLastLinkAndFreesEmptyRecords)
{
    cTestNode a("A"), b("B"), c("C"), d("D"), stranger("X");
    link(a, b);
    link(a, c);
    link(a, d);

    graph.removeLink(&a, &b);
    EXPECT_EQ(dependentsOf(a), (Nodes{&d, &c}));
    EXPECT_EQ(b.getGraphNodeData(), nullptr);

    // Links that do not exist change nothing.
    graph.removeLink(&a, &stranger);
    graph.removeLink(&c, &a);
    EXPECT_EQ(dependentsOf(a), (Nodes{&d, &c}));
    EXPECT_EQ(blockersOf(c), Nodes{&a});

    graph.removeLink(&a, &c);
    graph.removeLink(&a, &d);
    EXPECT_EQ(a.getGraphNodeData(), nullptr);
    EXPECT_EQ(d.getGraphNodeData(), nullptr);
}

TEST_F(DependencyGraph, AFreedRecordIsTheFirstOneTakenAgain)
{
    cTestNode a("A"), b("B"), c("C"), d("D"), e("E"), f("F"), g("G");
    link(a, b);
    link(c, d);
    tGraphNodeData* recordA = a.getGraphNodeData();
    tGraphNodeData* recordB = b.getGraphNodeData();
    tGraphNodeData* recordD = d.getGraphNodeData();
    ASSERT_LT(recordA, recordB);
    ASSERT_LT(recordB, recordD);

    graph.removeLink(&a, &b);
    EXPECT_EQ(a.getGraphNodeData(), nullptr);
    EXPECT_EQ(graph.getFirstEmptyGraphNodeData(), recordA);

    link(e, f);
    EXPECT_EQ(e.getGraphNodeData(), recordA);
    EXPECT_EQ(f.getGraphNodeData(), recordB);
    link(e, g);
    EXPECT_EQ(g.getGraphNodeData(), recordD + 1);
}

TEST_F(DependencyGraph, RefusesNullNodesAndSelfLinksWithAnError)
{
    cTestNode a("A");
    struct tCase {
        IDependencyNode* blocker;
        IDependencyNode* dependent;
        const char* logged;
    };
    const tCase cases[] = {
        {nullptr, &a, "link refused (node1 != NULL)"},
        {&a, nullptr, "link refused (node2 != NULL)"},
        {nullptr, nullptr, "link refused (node1 != NULL)"},
        {&a, &a, "link refused (node1 != node2)"},
    };
    for (const tCase& c : cases) {
        LogScope log;
        graph.addLink(c.blocker, c.dependent, 1, 0);
        EXPECT_EQ(graph.getPendingLinkCount(), 0u) << c.logged;
        EXPECT_TRUE(log->contains(c.logged)) << log->all();
        EXPECT_FALSE(graph.addLinkInternal(c.blocker, c.dependent)) << c.logged;
        EXPECT_EQ(a.getGraphNodeData(), nullptr) << c.logged;
    }
    LogScope log;
    graph.removeLink(nullptr, &a);
    EXPECT_TRUE(log->contains("removal refused (node1 != NULL)"));
}

// A node holds at most 65,535 blockers and 65,535 dependents: the counts are
// 16-bit and must not wrap.
TEST_F(DependencyGraph, RefusesALinkBeyondTheLimitOnEitherSide)
{
    const uint32_t limit = cDependencyGraph::MAX_LINKS;
    struct tCase {
        bool hubBlocks; // the hub is the blocker of every link, else the dependent
        const char* logged;
    };
    for (const tCase& c : {tCase{true, "link refused (node1data->nDependent < 0xffff)"},
                           tCase{false, "link refused (node2data->nBlocker < 0xffff)"}}) {
        cDependencyGraph fresh;
        cTestNode hub("hub");
        std::unique_ptr<cTestNode[]> nodes(new cTestNode[limit + 1]);
        auto linkHub = [&](cTestNode& other) {
            return c.hubBlocks ? fresh.addLinkInternal(&hub, &other) : fresh.addLinkInternal(&other, &hub);
        };
        for (uint32_t i = 0; i < limit; ++i) ASSERT_TRUE(linkHub(nodes[i]));
        auto hubCount = [&] {
            return c.hubBlocks ? hub.getGraphNodeData()->nDependent : hub.getGraphNodeData()->nBlocker;
        };
        ASSERT_EQ(hubCount(), limit);
        tGraphNodeData* nextFree = fresh.getFirstEmptyGraphNodeData();

        LogScope log;
        EXPECT_FALSE(linkHub(nodes[limit]));
        EXPECT_TRUE(log->contains(c.logged)) << log->all();
        EXPECT_EQ(hubCount(), limit);
        EXPECT_EQ(nodes[limit].getGraphNodeData(), nullptr);
        EXPECT_EQ(fresh.getFirstEmptyGraphNodeData(), nextFree);
    }
}

TEST_F(DependencyGraph, RefusesLinksOnceTheRecordPoolIsFull)
{
    const uint32_t n = cDependencyGraph::NUM_RECORDS;
    std::unique_ptr<cTestNode[]> chain(new cTestNode[n]);
    for (uint32_t i = 0; i + 1 < n; ++i) graph.addLink(&chain[i], &chain[i + 1], 1, 0);
    graph.applyPendingLinks();
    ASSERT_NE(chain[n - 1].getGraphNodeData(), nullptr);

    LogScope log;
    cTestNode extra("extra"), other("other");
    EXPECT_EQ(graph.getFirstEmptyGraphNodeData(), nullptr);
    EXPECT_FALSE(graph.addLinkInternal(&chain[0], &extra));
    EXPECT_TRUE(log->contains("graph node pool full (80000 records)")) << log->all();
    EXPECT_EQ(extra.getGraphNodeData(), nullptr);
    EXPECT_EQ(chain[0].getGraphNodeData()->nDependent, 1);

    // With one record free, a link between two new nodes fails on the second
    // and gives the first record back.
    tGraphNodeData* last = chain[n - 1].getGraphNodeData();
    graph.removeLink(&chain[n - 2], &chain[n - 1]);
    EXPECT_FALSE(graph.addLinkInternal(&extra, &other));
    EXPECT_EQ(extra.getGraphNodeData(), nullptr);
    EXPECT_EQ(graph.getFirstEmptyGraphNodeData(), last);

    EXPECT_TRUE(graph.addLinkInternal(&extra, &chain[0]));
    EXPECT_EQ(extra.getGraphNodeData(), last);
}

TEST_F(DependencyGraph, LinkingBehindAnInvalidBlockerInvalidatesEverythingDownstream)
{
    cTestNode a("A"), b("B"), c("C");
    link(b, c);
    a.invalidate();
    link(a, b);
    EXPECT_FALSE(b.isValid());
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(invalidBlockers(b), 1);
    EXPECT_EQ(invalidBlockers(c), 1);
}

TEST_F(DependencyGraph, InvalidateAndValidateADiamond)
{
    cTestNode a("A"), b("B"), c("C"), d("D");
    link(a, b);
    link(a, c);
    link(b, d);
    link(c, d);

    graph.invalidateNode(&a);
    for (cTestNode* node : {&a, &b, &c, &d}) EXPECT_FALSE(node->isValid()) << node->getName();
    EXPECT_EQ(invalidBlockers(b), 1);
    EXPECT_EQ(invalidBlockers(c), 1);
    EXPECT_EQ(invalidBlockers(d), 2);

    // An invalid node is left as it is.
    graph.invalidateNode(&a);
    EXPECT_EQ(invalidBlockers(d), 2);

    // D still waits for two blockers.
    graph.validateNode(&d);
    EXPECT_FALSE(d.isValid());

    graph.validateNode(&a);
    for (cTestNode* node : {&a, &b, &c, &d}) {
        EXPECT_TRUE(node->isValid()) << node->getName();
        EXPECT_EQ(invalidBlockers(*node), 0) << node->getName();
    }
}

TEST_F(DependencyGraph, ResolvingOneNodeReleasesItsDependentsWithoutWrapping)
{
    cTestNode a("A", nullptr, false), b("B"), c("C");
    link(a, b);
    link(a, c);
    graph.invalidateNode(&a);

    EXPECT_FALSE(graph.resolve(&a));
    EXPECT_EQ(a.nResolve, 1);
    EXPECT_EQ(invalidBlockers(b), 0);
    EXPECT_EQ(invalidBlockers(c), 0);

    LogScope log;
    graph.resolve(&a);
    EXPECT_TRUE(log->contains("ntmp->nInvalidBlocker != 0")) << log->all();
    EXPECT_EQ(invalidBlockers(b), 0);
    EXPECT_EQ(invalidBlockers(c), 0);

    log->clear();
    a.validatesOnResolve = false;
    a.invalidate();
    graph.resolve(&a);
    EXPECT_TRUE(log->contains("ASSERT node->isValid()")) << log->all();
}

TEST_F(DependencyGraph, CompressionBypassesPassThroughNodesAndDecompressionRestoresThem)
{
    cTestNode root("root", nullptr, true, ClassID::TIMER);
    cTestNode view("view", nullptr, true, ClassID::PERSPECTIVE);
    cTestNode relay("relay");   // an object: bypassed behind the perspective
    cTestNode first("first"), second("second");
    cTestNode pinned("pinned"); // an object right behind the timer: kept
    cTestNode leaf("leaf", nullptr, true, ClassID::SCRIPT_COMPONENT);
    graph.setRootNode(&root);
    link(root, view);
    link(view, relay);
    link(relay, first);
    link(relay, second);
    link(root, pinned);
    link(pinned, leaf);

    graph.requestCompress();
    graph.applyPendingLinks();
    EXPECT_EQ(relay.getGraphNodeData(), nullptr);
    EXPECT_EQ(graph.getUndoListCount(), 1u);
    EXPECT_EQ(graph.getPendingLinkCount(), 2u);
    EXPECT_EQ(dependentsOf(pinned), Nodes{&leaf});

    graph.applyPendingLinks();
    EXPECT_EQ(dependentsOf(view), (Nodes{&first, &second}));
    EXPECT_EQ(blockersOf(first), Nodes{&view});

    graph.decompress();
    EXPECT_EQ(graph.getUndoListCount(), 0u);
    EXPECT_EQ(graph.getPendingLinkCount(), 0u);
    EXPECT_EQ(dependentsOf(view), Nodes{&relay});
    EXPECT_EQ(blockersOf(relay), Nodes{&view});
    EXPECT_EQ(blockersOf(first), Nodes{&relay});
    EXPECT_EQ(blockersOf(second), Nodes{&relay});
}

TEST_F(DependencyGraph, CompressionWalksACycleOnce)
{
    cTestNode root("root", nullptr, true, ClassID::TIMER);
    cTestNode view("view", nullptr, true, ClassID::PERSPECTIVE);
    cTestNode script("script", nullptr, true, ClassID::SCRIPT_COMPONENT);
    graph.setRootNode(&root);
    link(root, view);
    link(view, script);
    link(script, view);

    graph.requestCompress();
    graph.applyPendingLinks();
    EXPECT_EQ(graph.getUndoListCount(), 0u);
    EXPECT_EQ(dependentsOf(script), Nodes{&view});
}

TEST_F(DependencyGraph, PrintXmlWritesTheRootAndItsDependents)
{
    cTestNode root("root", nullptr, true, ClassID::TIMER), a("A"), b("B"), c("C", nullptr, true, ClassID::SCHEDULER);
    graph.setRootNode(&root);
    link(root, a);
    link(root, b);
    link(root, c);
    link(a, b); // deeper levels are not written
    graph.applyPendingLinks();
    EXPECT_EQ(graph.printXml(), nullptr); // without a writer
    cDependencyGraph::setXmlDumpWriter(writeDependencyGraphXml);
    EXPECT_EQ(graph.printXml(), nullptr); // without the XML processor's factory

    createKernelContext();
    setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
    std::unique_ptr<IXmlProcessor> document(graph.printXml());
    destroyKernelContext();
    ASSERT_NE(document, nullptr);
    IXmlProcessor::IXmlNode* top = document->getRootNode();
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->getName(), "dependency graph");
    ASSERT_EQ(top->getNChilds(), 1u);
    IXmlProcessor::IXmlNode* rootElement = top->getChild(0u);
    EXPECT_STREQ(rootElement->getName(), "rootNode");
    EXPECT_STREQ(rootElement->getPropertyString("ClassID"), getClassIdName(ClassID::TIMER));
    ASSERT_EQ(rootElement->getNChilds(), 3u);
    cTestNode* expected[] = {&a, &b, &c};
    for (uint32_t i = 0; i < 3; ++i) {
        IXmlProcessor::IXmlNode* d = rootElement->getChild(i);
        EXPECT_STREQ(d->getName(), "dependent");
        EXPECT_EQ(d->getNChilds(), 0u);
        EXPECT_EQ(d->getPropertyInt("N"), int32_t(i));
        EXPECT_STREQ(d->getPropertyString("ClassID"), getClassIdName(expected[i]->classId));
        // The whole 64-bit address, read back with the format it was written in.
        unsigned long long address = 0;
        ASSERT_EQ(std::sscanf(d->getPropertyString("pointer"), "0x%llx", &address), 1);
        EXPECT_EQ(address, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(expected[i])));
        EXPECT_EQ(std::strlen(d->getPropertyString("pointer")), 18u);
    }
    cDependencyGraph::setXmlDumpWriter(nullptr);
}

} // namespace
