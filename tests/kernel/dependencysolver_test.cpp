/*
 * Runs a queue-based and a recursive dependency solver over small graphs of recording nodes and
 * compares the names they resolve or validate with the expected order. The fixture hands one
 * graph, with a timer node as its root, to both solvers; a test links nodes, runs a pass and then
 * reads the resolve log, the nodes' counters or the captured log text. Each pass clears the
 * resolve log first, so its lists cover the latest pass alone, while the nodes' counters add up
 * over the test. Links start out pending: a queue-based pass takes them in, but the recursive
 * tests must apply them by hand.
 */
#include "kernel/dependencysolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "kernel/loopdependencynode.h"
#include "support/logcapture.h"
#include "testdependencynode.h"

using kerneltest::cTestNode;
using kerneltest::tResolveLog;

namespace {

using Names = std::vector<std::string>;

// A graph with a timer root, nodes made on demand and one resolve log.
class SolverFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        graph.setRootNode(&root);
        queueSolver.setGraph(&graph);
        recursiveSolver.setGraph(&graph);
    }
    // The fixture owns the node and returns a reference to the heap object, which stays valid when
    // the vector grows. The changed flag is what the node reports after resolving; tests may flip
    // it between passes.
    cTestNode& node(const char* name, bool changed = true, ClassID id = ClassID::OBJECT)
    {
        nodes.push_back(std::make_unique<cTestNode>(name, &log, changed, id));
        return *nodes.back();
    }
    // The blocker has to be done before the dependent may run. The link is only queued here and
    // counts as pending until the graph takes it in.
    void link(IDependencyNode& blocker, IDependencyNode& dependent) { graph.addLink(&blocker, &dependent, 1, 0); }
    void pass()
    {
        log.clear();
        queueSolver.resolve(0, 0);
    }
    void recursivePass()
    {
        log.clear();
        recursiveSolver.resolve(0, 0);
    }
    static bool contains(const Names& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    static size_t position(const Names& names, const std::string& name)
    {
        return size_t(std::find(names.begin(), names.end(), name) - names.begin());
    }

    // Members are destroyed in reverse order, so the solvers and the graph go before the nodes
    // they point to, and this log, whose address the nodes hold, goes last.
    tResolveLog log;
    cTestNode root{"root", &log, true, ClassID::TIMER};
    std::vector<std::unique_ptr<cTestNode>> nodes;
    cDependencyGraph graph;
    cQueueBasedDependencySolver queueSolver;
    cRecursiveDependencySolver recursiveSolver;
};

// TEST_F takes the suite name from the fixture class, so these empty subclasses give the two
// groups of tests their own names over the same setup.
class DependencySolver : public SolverFixture {};
class LoopDependencyNode : public SolverFixture {};

TEST_F(DependencySolver, AnUnchangedNodeOnlyValidatesWhatFollowsIt)
{
    cTestNode& a = node("A", false);
    cTestNode& b = node("B");
    link(root, a);
    link(a, b);
    // The second round must match the first: having been validated once, B must not count as
    // changed in the next pass.
    for (int i = 0; i < 2; ++i) {
        pass();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments; a list with a single name needs none.
        EXPECT_EQ(log.resolved, (Names{"root", "A"}));
        EXPECT_EQ(log.validated, Names{"B"});
        EXPECT_TRUE(b.isValid());
    }
}

// root -> A, root -> B, A -> C, B -> C. The dependent pushed last resolves
// first, so B comes before A; C follows both, once, and only if one changed.
TEST_F(DependencySolver, ADiamondJoinWaitsForBothBlockers)
{
    struct tCase {
        bool aChanges, bChanges;
        Names resolved;
    };
    const tCase cases[] = {
        {false, true, {"root", "B", "A", "C"}},
        {true, false, {"root", "B", "A", "C"}},
        {true, true, {"root", "B", "A", "C"}},
        {false, false, {"root", "B", "A"}},
    };
    cTestNode& a = node("A");
    cTestNode& b = node("B");
    cTestNode& c = node("C");
    link(root, a);
    link(root, b);
    link(a, c);
    link(b, c);
    for (const tCase& t : cases) {
        a.changed = t.aChanges;
        b.changed = t.bChanges;
        pass();
        EXPECT_EQ(log.resolved, t.resolved) << t.aChanges << t.bChanges;
        // Four names mean that C resolved and must not be validated; three mean that neither
        // blocker changed and C was only validated. Either way it ends the pass valid.
        EXPECT_EQ(contains(log.validated, "C"), t.resolved.size() == 3);
        EXPECT_TRUE(c.isValid());
    }
}

TEST_F(DependencySolver, NodesOffTheRootAreLeftAlone)
{
    // Y blocks A, but no path leads from the root to X or Y. A must resolve all the same, so a
    // blocker out of the root's reach is not waited for.
    cTestNode& a = node("A");
    cTestNode& x = node("X");
    cTestNode& y = node("Y");
    link(root, a);
    link(x, y);
    link(y, a);
    pass();
    EXPECT_EQ(log.resolved, (Names{"root", "A"}));
    EXPECT_EQ(x.nResolve + x.nValidate + y.nResolve + y.nValidate, 0);
}

TEST_F(DependencySolver, TheRootResolvesEveryPassEvenWithoutLinks)
{
    pass();
    pass();
    // This counter lives in the node and is not reset when the pass clears the log, so two passes
    // give 2.
    EXPECT_EQ(root.nResolve, 2);

    // A root that reports no change still runs; its dependents are validated.
    cTestNode& a = node("A");
    link(root, a);
    root.changed = false;
    pass();
    EXPECT_EQ(log.resolved, Names{"root"});
    EXPECT_EQ(log.validated, Names{"A"});
}

TEST_F(DependencySolver, AnEnabledFilterWithoutClassesFreezesTheFrame)
{
    link(root, node("A"));
    queueSolver.enableClassFilter();
    pass();
    EXPECT_TRUE(log.resolved.empty());
    // The frozen pass does not take in links either: root -> A is still queued and is applied by
    // the next pass that runs.
    EXPECT_EQ(graph.getPendingLinkCount(), 1u);

    queueSolver.disableClassFilter();
    pass();
    EXPECT_EQ(log.resolved, (Names{"root", "A"}));
}

TEST_F(DependencySolver, FilteredClassesAreValidatedWithoutResolving)
{
    cTestNode& target = node("target", true, ClassID::RENDER_TARGET);
    cTestNode& after = node("after");
    link(root, target);
    link(target, after);
    // The target's class is listed second, so a match must not depend on the first entry alone.
    queueSolver.addFilterClass(ClassID::PERSPECTIVE);
    queueSolver.addFilterClass(ClassID::RENDER_TARGET);

    pass(); // listed but not enabled
    EXPECT_EQ(log.resolved, (Names{"root", "target", "after"}));

    queueSolver.enableClassFilter();
    pass();
    EXPECT_EQ(log.resolved, Names{"root"});
    // The node called after is not filtered itself. It is only validated because its one blocker
    // was not resolved and so passed on no change.
    EXPECT_EQ(log.validated, (Names{"target", "after"}));

    // The filter stays enabled but now lists a class that none of these nodes has, so the target
    // resolves again and its change reaches the node behind it.
    queueSolver.clearFilterClasses();
    queueSolver.addFilterClass(ClassID::PERSPECTIVE);
    pass();
    EXPECT_EQ(log.resolved, (Names{"root", "target", "after"}));
}

TEST_F(DependencySolver, ACycleEndsThePassWithAnErrorAndTheNextPassIsClean)
{
    cTestNode& a = node("A");
    cTestNode& b = node("B");
    cTestNode& c = node("C");
    // A waits for both the root and B, while B waits for A. Once the root is done only C can run,
    // which leaves the two nodes that the message counts.
    link(root, c);
    link(root, a);
    link(a, b);
    link(b, a);
    {
        // The inner block ends this capture before the second pass, whose own capture has to stay
        // empty.
        LogScope capture;
        pass();
        EXPECT_TRUE(capture->contains("dependency cycle: 2 nodes wait on each other")) << capture->all();
        EXPECT_FALSE(capture->contains("nNode != 0"));
    }
    EXPECT_EQ(log.resolved, (Names{"root", "C"}));
    EXPECT_FALSE(a.isValid());

    graph.removeLink(&b, &a);
    LogScope capture;
    pass();
    // Without B -> A the root is A's only blocker. A was linked after C and so comes first, B
    // follows as soon as A is done, and C is left for last.
    EXPECT_EQ(log.resolved, (Names{"root", "A", "B", "C"}));
    EXPECT_TRUE(capture->lines().empty()) << capture->all();
}

// A blocker that leads back to the root must not run the root twice, nor
// take any count below zero.
TEST_F(DependencySolver, ARootWithABlockerResolvesOnce)
{
    cTestNode& a = node("A");
    link(root, a);
    link(a, root);
    LogScope capture;
    pass();
    EXPECT_EQ(log.resolved, (Names{"root", "A"}));
    // The link A -> root gives the root a blocker, which the pass reports through this assertion
    // text and then carries on to its end.
    EXPECT_TRUE(capture->contains("rootNodeData->nBlocker == 0")) << capture->all();
    EXPECT_EQ(root.getGraphNodeData()->nInvalidBlocker, 0);
}

// A node may drop its links while the pass runs; what waited for it must
// neither hang the pass nor be reported as a cycle.
TEST_F(DependencySolver, NodesMayLeaveWhileThePassRuns)
{
    cTestNode& a = node("A");
    cTestNode& b = node("B");
    cTestNode& c = node("C");
    cTestNode& d = node("D");
    link(root, a);
    link(root, b);
    link(a, c);
    link(b, c);
    link(a, d);
    // The callback runs while A is being resolved. C keeps B as a blocker, but D loses its only
    // link and with it its place in the graph.
    a.onResolve = [&] {
        graph.removeLink(&a, &c);
        graph.removeLink(&a, &d);
    };
    LogScope capture;
    pass();
    // B is already done when A drops its links, so nothing is left to count C down. C must still
    // run in this same pass.
    EXPECT_EQ(log.resolved, (Names{"root", "B", "A", "C"}));
    EXPECT_EQ(d.getGraphNodeData(), nullptr);

    // C now waits for B alone and runs as soon as B is done.
    a.onResolve = nullptr;
    pass();
    EXPECT_EQ(log.resolved, (Names{"root", "B", "C", "A"}));
    EXPECT_EQ(d.nResolve, 0);
    EXPECT_TRUE(capture->lines().empty()) << capture->all();
}

// A stand-in for the worker service: resolves what it is handed and remembers it.
class cFakeWorker : public IWorker {
public:
    cFakeWorker() { classId = ClassID::WORKER; }
    void print() override {}
    void echo() override {}
    // Resolves at once in the caller's thread and returns the node's own change report, so
    // dependents are treated as they would be without a worker.
    bool resolveOnWorker(IDependencyNode* node) override
    {
        handed.push_back(node->getName());
        return node->resolve();
    }
    // Static because the factory makes the worker and the test holds no pointer to it. The list
    // outlives each worker, so a test has to clear it first.
    static inline Names handed;
};

TEST_F(DependencySolver, NodesAskingForTheWorkerGoToItOnceOneIsRegistered)
{
    cTestNode& w = node("W");
    cTestNode& plain = node("plain");
    w.onWorker = true;
    link(root, w);
    link(w, plain);
    cFakeWorker::handed.clear();

    pass(); // no worker service: resolved on the main loop
    EXPECT_EQ(log.resolved, (Names{"root", "W", "plain"}));
    EXPECT_TRUE(cFakeWorker::handed.empty());

    // A kernel context may already exist. One made here is destroyed here, and the former worker
    // factory is put back before that, so later tests find the state as it was.
    const bool ownContext = !kernelContext;
    if (ownContext) createKernelContext();
    const tFactory previous = getKernelFactory(ClassID::WORKER);
    setKernelFactory(ClassID::WORKER, [] { return static_cast<cBase*>(new cFakeWorker); });
    pass();
    setKernelFactory(ClassID::WORKER, previous);
    if (ownContext) destroyKernelContext();
    EXPECT_EQ(log.resolved, (Names{"root", "W", "plain"}));
    // The node called plain did not ask for the worker and must be missing here, although it
    // follows W.
    EXPECT_EQ(cFakeWorker::handed, Names{"W"});
}

TEST_F(DependencySolver, RecursiveSolverResolvesEachNodeAfterItsBlockers)
{
    // root -> r, root -> c, c -> b, c -> r, b -> r: r is reached first but
    // must wait for b, which waits for c.
    cTestNode& r = node("r");
    cTestNode& c = node("c");
    cTestNode& b = node("b");
    link(root, r);
    link(root, c);
    link(c, b);
    link(c, r);
    link(b, r);
    cTestNode& quiet = node("quiet", false);
    cTestNode& after = node("after");
    link(root, quiet);
    link(quiet, after);
    graph.applyPendingLinks(); // this solver leaves pending links alone

    LogScope capture;
    for (int i = 0; i < 2; ++i) {
        recursivePass();
        // Dependents are visited in link order here, not last first. r is passed over while it
        // waits, c and b finish, r runs behind b, and quiet comes last.
        EXPECT_EQ(log.resolved, (Names{"root", "c", "b", "r", "quiet"}));
        EXPECT_TRUE(contains(log.validated, "after"));
        EXPECT_TRUE(after.isValid());
    }
    EXPECT_TRUE(capture->lines().empty()) << capture->all();
}

TEST_F(DependencySolver, RecursiveSolverSurvivesACycle)
{
    cTestNode& a = node("A");
    cTestNode& b = node("B");
    link(root, a);
    link(a, b);
    link(b, a);
    graph.applyPendingLinks();
    LogScope capture;
    recursivePass();
    // The message gives the class of a node, and both nodes have the default class OBJECT, so the
    // text does not tell which one closed the loop.
    EXPECT_TRUE(capture->contains("dependency cycle at OBJECT")) << capture->all();
    // The queue-based solver leaves the nodes of a cycle unresolved; this one still resolves each
    // of them, but only once.
    EXPECT_EQ(a.nResolve, 1);
    EXPECT_EQ(b.nResolve, 1);
}

TEST_F(LoopDependencyNode, FollowsItsBlockerOnceInserted)
{
    cLoopDependencyNode loop;
    EXPECT_EQ(loop.classId, ClassID::LOOPDEPENDENCYNODE);
    EXPECT_STREQ(loop.getName(), "Simple Loop Dependeny Node");

    cTestNode& game = node("game", false);
    cTestNode& next = node("next");
    link(root, game);
    // The blocker is set before insert, which queues the link from it to the loop node.
    loop.setLoopBlocker(&game);
    loop.insert(&graph, 1);
    link(loop, next);
    // The three links are root -> game, game -> loop and loop -> next.
    EXPECT_EQ(graph.getPendingLinkCount(), 3u);

    // An unchanged blocker leaves the loop node, and what follows it, validated.
    pass();
    ASSERT_NE(loop.getGraphNodeData(), nullptr);
    EXPECT_EQ(loop.getGraphNodeData()->blockers[0]->node, &game);
    EXPECT_EQ(log.resolved, (Names{"root", "game"}));
    // The loop node does not write to the test's log, so only next shows up here and the loop's
    // own state is read through isValid.
    EXPECT_EQ(log.validated, Names{"next"});
    EXPECT_TRUE(loop.isValid());

    // Once it runs it always reports a change.
    game.changed = true;
    pass();
    EXPECT_EQ(log.resolved, (Names{"root", "game", "next"}));
    EXPECT_TRUE(loop.isValid());
}

TEST_F(LoopDependencyNode, LeavesOnlyTheGraphItWasInsertedInto)
{
    cLoopDependencyNode loop;
    cTestNode& game = node("game");
    loop.setLoopBlocker(&game);
    loop.insert(&graph, 1);
    // No pass runs in this test, so the links are applied by hand; the node must be in the graph
    // before its removal can be checked.
    graph.applyPendingLinks();

    cDependencyGraph other;
    {
        LogScope capture;
        // Naming the wrong graph logs the assertion and changes nothing, so the node keeps its
        // graph data.
        loop.remove(&other);
        EXPECT_TRUE(capture->contains("ASSERT dependencyGraph == i_dependencyGraph")) << capture->all();
    }
    EXPECT_NE(loop.getGraphNodeData(), nullptr);

    loop.remove(&graph);
    EXPECT_EQ(loop.getGraphNodeData(), nullptr);
    // The link to the loop node was the only one game had, so game leaves the graph along with it.
    EXPECT_EQ(game.getGraphNodeData(), nullptr);
}

} // namespace
