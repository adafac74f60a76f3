-- Neovim's own language client against `tavrel --lsp`, headless: open the
-- document named by TAVREL_DOCUMENT, wait for its diagnostics, write them to
-- TAVREL_RESULT, apply the first exact fix of the first diagnostic, save the
-- buffer and quit. Each diagnostic is one line "LINE:COL:END_LINE:END_COL:CODE:MESSAGE"
-- (zero-based, columns in bytes as Neovim holds them); the last line says how it ended.
local env = vim.env
local result = {}

local function finish(status)
  table.insert(result, status)
  vim.fn.writefile(result, env.TAVREL_RESULT)
  vim.cmd('qa!')
end

vim.cmd('filetype on')
vim.cmd('edit ' .. vim.fn.fnameescape(env.TAVREL_DOCUMENT))
local buffer = vim.api.nvim_get_current_buf()
local client_id = vim.lsp.start_client({
  name = 'tavrel',
  cmd = { env.TAVREL_BINARY, '--lsp' },
  root_dir = vim.fn.fnamemodify(env.TAVREL_DOCUMENT, ':h'),
  init_options = { tavrel = { reportingLevel = 0 } },
})
if not client_id then
  return finish('no client')
end
vim.lsp.buf_attach_client(buffer, client_id)

local found = vim.wait(20000, function()
  return #vim.diagnostic.get(buffer) > 0
end, 10)
if not found then
  return finish('no diagnostics')
end
local diagnostics = vim.diagnostic.get(buffer)
table.sort(diagnostics, function(a, b)
  return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col)
end)
for _, d in ipairs(diagnostics) do
  table.insert(result, string.format('%d:%d:%d:%d:%s:%s', d.lnum, d.col, d.end_lnum, d.end_col,
    tostring(d.code), d.message))
end

local client = vim.lsp.get_client_by_id(client_id)
local first = diagnostics[1]
-- The range of the first diagnostic, from Neovim's byte columns back to the
-- client's position encoding.
local params = vim.lsp.util.make_given_range_params({ first.lnum + 1, first.col },
  { first.end_lnum + 1, first.end_col }, buffer, client.offset_encoding)
params.context = { diagnostics = {} }
local answer = client.request_sync('textDocument/codeAction', params, 20000, buffer)
if not answer or answer.err or not answer.result then
  return finish('no code actions')
end
for _, action in ipairs(answer.result) do
  if action.edit then
    table.insert(result, 'applied: ' .. action.title)
    vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
    vim.cmd('write')
    return finish('done')
  end
end
finish('no exact fix')
