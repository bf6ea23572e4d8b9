// The end-to-end files run as bundles (see the double's prebuild.mjs, which bundles it with them).
import { prebuild as bundle, prebuilt as bundleOf, sourceOf as testOf } from "../testing/service/prebuild.mjs";

export { sourceFrame } from "../testing/service/prebuild.mjs";
const root = import.meta.dirname;
export const prebuild = (files) => bundle(root, files);
export const prebuilt = (file) => bundleOf(root, file);
export const sourceOf = (file) => testOf(root, file);
