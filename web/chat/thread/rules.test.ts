import { describe, expect, it } from "vitest";
import { channelNameFromThread, followers, messageLink, threadTask } from "./rules";
import { taskBody, taskFromMessage } from "@/ui/create-task/rules";

describe("channel name from a thread", () => {
  it.each([
    ["Release plan for Q3!", "release-plan-for-q3"],
    ["\n  \nSecond line wins\nthird", "second-line-wins"],
    ["<@u-1> <@u-2> ?!", ""],
    ["!!! ... ---", ""],
    ["Hey <@u-1>, the build is RED", "hey-the-build-is-red"],
    ["Ünïcode & co", "n-code-co"],
    ["a".repeat(39) + " b c", "a".repeat(39) + "-"],
    ["x".repeat(60), "x".repeat(40)],
  ])("%j gives %j", (content, name) => expect(channelNameFromThread(content)).toBe(name));
});

describe("tasks from a thread and from a message", () => {
  it.each([
    ["First line\nmore", "First line"],
    ["\n\n  Indented first  \nmore", "Indented first"],
    ["y".repeat(301), "y".repeat(300)],
    ["   \n  ", "Task from thread"],
  ])("thread %j is titled %j with the whole parent as description", (content, title) => {
    expect(threadTask(content)).toEqual({ title, description: content });
  });

  const c140 = "a".repeat(139) + "b";
  it.each([
    ["  short one  ", "short one", ""],
    [c140, c140, ""],
    [c140 + "c", c140, c140 + "c"],
    ["a".repeat(139) + " " + "z".repeat(5), "a".repeat(139), "a".repeat(139) + " " + "z".repeat(5)],
  ])("message %#: title and description", (content, title, description) => {
    expect(taskFromMessage(content)).toEqual({ title, description });
  });

  it("leaves empty values out of the request", () => {
    const body = taskBody({
      projectId: "p",
      messageId: "m",
      channelId: "c",
      title: " t ",
      description: "",
      status: "todo",
      priority: "medium",
      assigneeId: "",
      startDate: "",
      dueDate: "2026-12-31",
    });
    expect(body).toEqual({ projectId: "p", messageId: "m", channelId: "c", title: "t", status: "todo", priority: "medium", dueDate: "2026-12-31" });
  });
});

describe("followers and links", () => {
  it.each([
    [["a"], { follow: "b" }, ["a", "b"]],
    [["a", "b"], { follow: "b" }, ["a", "b"]],
    [["a", "b"], { unfollow: "a" }, ["b"]],
    [["a"], { add: ["b", "a", "c"] }, ["a", "b", "c"]],
  ] as const)("%j with %j gives %j", (current, change, out) => expect(followers([...current], change as never)).toEqual(out));

  it("links a message by channel", () => expect(messageLink("c1", "m2")).toBe("corvanta://channel/c1/message/m2"));
});
