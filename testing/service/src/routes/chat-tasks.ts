// A task made from a chat message: the caller must read the message and belong to the project, and
// hold the task permission; the task lands in the project like any other and remembers its message.
import type { Ctx } from "../context.ts";
import { newId } from "../store.ts";
import type { Task } from "../projects-seed.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { orgCaller, projectTables } from "./projects.ts";
import { messagesOf } from "../messages-store.ts";
import { readableMeetingMessage } from "./meetings-room.ts";

const STATUSES = ["backlog", "todo", "in_progress", "in_review", "blocked", "done"];
const PRIORITIES = ["low", "medium", "high", "urgent"];
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v : null);

/** Which message each task came from (task id → message id). */
export function taskSources(ctx: Ctx): Map<string, string> {
  let m = ctx.store.ext.get("task-sources") as Map<string, string> | undefined;
  if (!m) ctx.store.ext.set("task-sources", (m = new Map()));
  return m;
}

export function register(ctx: Ctx): void {
  // Tasks made from messages, with the message each came from.
  ctx.router.get("/__control/chat/tasks", (_req, res) => {
    const tasks = projectTables().tasks;
    res.json([...taskSources(ctx)].map(([taskId, messageId]) => ({ ...tasks.get(taskId), messageId })));
  });

  ctx.router.post("/tasks/from-message", (req, res) => {
    const who = orgCaller(ctx, req, res, "collaboration.task.create");
    if (!who) return;
    const b = req.body ?? {};
    const tables = projectTables();
    const project = tables.projects.get(String(b.projectId ?? ""));
    const inProject =
      project && project.organisationId === who.orgId && (project.ownerId === who.user.id || project.members.some((m) => m.userId === who.user.id));
    if (!project || !inProject) return res.error(404, "Project not found", "NOT_FOUND");
    const msg = messagesOf(ctx).get(String(b.messageId ?? ""));
    const ch = msg ? ctx.store.channels.get(msg.channelId) : undefined;
    const readable = ch && ch.organisationId === who.orgId && (ch.type === "public" || ch.memberIds.includes(who.user.id));
    // A meeting chat message has no channel.
    const meetingMsg = !msg && b.channelId === undefined ? readableMeetingMessage(ctx, String(b.messageId ?? ""), who.user, who.orgId) : undefined;
    const source = meetingMsg ?? msg;
    if (!source || (!meetingMsg && (!msg || !ch || !readable || msg.deletedAt || (b.channelId !== undefined && b.channelId !== ch.id))))
      return res.error(404, "Message not found", "NOT_FOUND");
    const title = text(b.title);
    if (!title) return res.error(400, ["title should not be empty"], "VALIDATION_ERROR");
    if (title.length > 140) return res.error(400, ["title must be shorter than or equal to 140 characters"], "VALIDATION_ERROR");
    if (b.status !== undefined && !STATUSES.includes(b.status)) return res.error(400, ["status must be a valid task status"], "VALIDATION_ERROR");
    if (b.priority !== undefined && !PRIORITIES.includes(b.priority)) return res.error(400, ["priority must be a valid priority"], "VALIDATION_ERROR");
    if (b.assigneeId !== undefined && !project.members.some((m) => m.userId === b.assigneeId) && project.ownerId !== b.assigneeId) {
      return res.error(400, ["assignee must be a member of the project"], "VALIDATION_ERROR");
    }
    const at = new Date().toISOString();
    const siblings = [...tables.tasks.values()].filter((t) => t.projectId === project.id);
    const task: Task = {
      id: newId(),
      projectId: project.id,
      title: title.trim(),
      description: text(b.description),
      status: b.status ?? "todo",
      priority: b.priority ?? "medium",
      assigneeId: text(b.assigneeId),
      startDate: text(b.startDate),
      dueDate: text(b.dueDate),
      milestoneId: null,
      sprintId: null,
      completedAt: b.status === "done" ? at : null,
      createdAt: at,
      updatedAt: at,
      position: Math.max(0, ...siblings.map((t) => t.position)) + 1,
    };
    tables.tasks.set(task.id, task);
    taskSources(ctx).set(task.id, source.id);
    tables.activity.push({
      id: newId(),
      projectId: project.id,
      action: "task.created.from_message",
      actorId: who.user.id,
      resourceId: task.id,
      metadata: { title: task.title, messageId: source.id },
      createdAt: at,
    });
    realtimeOf(ctx).emit("task.created", { taskId: task.id, projectId: project.id }, "project:" + project.id);
    res.json({ ...task, sourceMessageId: source.id }, 201);
  });
}
