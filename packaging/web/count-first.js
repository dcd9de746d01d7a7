//# allFunctionsCalledOnLoad
// The line above is put first in count.js: it asks the browser to compile every function of the
// script as it downloads, beside the page, instead of each one on the page's own thread when the
// program first calls it while it draws its first frame. Browsers that do not know it read a
// comment.
