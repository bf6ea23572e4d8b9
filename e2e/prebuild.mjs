// The end-to-end files run as bundles (see the double's prebuild.mjs, which bundles it with them).
import { prebuild as bundle, prebuilt as bundleOf, sourceOf as testOf } from "../testing/service/prebuild.mjs";

export { sourceFrame } from "../testing/service/prebuild.mjs";
const root = import.meta.dirname;
export const prebuild = (files) => bundle(root, files);
export const prebuilt = (file) => bundleOf(root, file);
export const sourceOf = (file) => testOf(root, file);

/** Whether a test file (as sourceOf gives it) is the entry of a group of files run in one process; its
 * suites at the top are the files, named by their paths under `root`. */
export const isGroup = (file) => /\/\.groups\/\d+\/group-\d+\.ts$/.test(file);
export { root };
