import { describe, expect, it } from "vitest";
import { ApiError, cleanText, friendlyAuthMessage } from "./errors";

describe("wording of ApiError", () => {
  it.each([
    [401, "Invalid credentials", "Incorrect email or password. If you were invited, use the temporary password from your invite email."],
    [400, "name should not be empty, title must be shorter than or equal to 80 characters", "Name is required; title must be at most 80 characters."],
    [400, "name should not be empty, email must be an email", "Enter a valid email address."],
    [400, "password must be longer than or equal to 12 characters", "Password must be at least 12 characters."],
    [400, "slug must be a slug", "Slug is invalid."],
    [400, "property foo should not exist, name should not be empty", "Name is required."],
    [400, "property foo should not exist", "Please check the details and try again."],
    [502, "<html>Bad Gateway</html>", "Something went wrong on our end — please try again in a moment."],
    [500, "TypeError: Cannot read properties of undefined", "Something went wrong on our end — please try again in a moment."],
    [404, "Request failed with status 404", "We couldn't find that — it may have been removed."],
    [503, "connect ECONNREFUSED 127.0.0.1:5432", "Something went wrong on our end — please try again in a moment."],
    [400, '{"error":"bad"}', "Please check the details and try again."],
    [400, "x".repeat(181), "Please check the details and try again."],
    [409, "Organisation with this slug already exists", "That already exists — try a different value."],
    [403, "You are not a member of this organisation", "You don't have permission to do that."],
    [401, "Unauthorized", "Your session has expired — please sign in again."],
    [400, "Invalid or expired reset code", "That code is invalid or has expired — request a new one."],
    [418, "", "Something went wrong. Please try again."],
    [400, "the   workspace   is archived", "The workspace is archived."],
    [400, "Done already!", "Done already!"],
    [429, "Too many requests — please try again in a moment.", "Too many attempts — please try again in a moment."],
    [400, "Failed at handler.ts:42", "Please check the details and try again."],
  ])("%i %j → %j", (status, text, want) => {
    expect(new ApiError(status, text).message).toBe(want);
  });
});

describe("wording of any value", () => {
  const named = (name: string, message = "") => Object.assign(new Error(message), { name });
  it.each([
    [
      named("NotAllowedError", "Permission denied"),
      "",
      "Permission was denied. Check that the app is allowed to use your camera and microphone in system settings.",
    ],
    [named("NotReadableError"), "", "The camera or microphone is already in use by another app. Close it and try again."],
    ["jwt expired", "", "Your session has expired — please sign in again."],
    [{ message: "rate limit reached" }, "", "Too many attempts — please try again in a moment."],
    [{ status: 403 }, "", "You don't have permission to do that."],
    [new Error("Failed to fetch"), "Couldn't load", "Couldn't load"],
    [42, "", "Something went wrong. Please try again."],
    [new Error("    at Object.run (main.js:1:2)"), "Fallback", "Fallback"],
  ])("%j (fallback %j)", (value, fallback, want) => {
    expect(friendlyAuthMessage(value, fallback)).toBe(want);
  });
});

it("cleanText rejects text that is only dropped parts", () => {
  expect(cleanText("property a should not exist, property b should not exist")).toBeNull();
});

describe("a worded text is worded once", () => {
  const invited = "Incorrect email or password. If you were invited, use the temporary password from your invite email.";
  it.each([
    ["the sign-in failure as an ApiError", new ApiError(401, "Invalid credentials"), invited],
    ["the same text as a plain error", new Error(invited), invited],
    ["the same text as a string", invited, invited],
    ["an ApiError made with its own worded message", new ApiError(409, "conflict", undefined, "Saved, but not shared yet."), "Saved, but not shared yet."],
    [
      "a device message",
      new Error("Permission was denied. Check that the app is allowed to use your camera and microphone in system settings."),
      "Permission was denied. Check that the app is allowed to use your camera and microphone in system settings.",
    ],
    [
      "an ApiError whose status message stands in",
      new ApiError(502, "<html>Bad Gateway</html>"),
      "Something went wrong on our end — please try again in a moment.",
    ],
    [
      "a service list of validation messages is still cleaned",
      { message: "name should not be empty, title must be shorter than or equal to 80 characters" },
      "Name is required; title must be at most 80 characters.",
    ],
  ])("%s", (_name, value, want) => {
    expect(friendlyAuthMessage(value, "Fallback")).toBe(want);
  });
});
